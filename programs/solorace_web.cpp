// SPDX-License-Identifier: GPL-3.0-or-later
// solorace in the browser: the same program, run by its page (web/); replays only, headless.
#include "editions/wide.h"
#include "game/program.h"

int main(int argc, char** argv) { return runProgram(wideEdition, argc, argv, nullptr); }
