// SPDX-License-Identifier: GPL-3.0-or-later
// duorace in the browser: the same program, run by its page (web/); replays only, headless.
#include "editions/split.h"
#include "game/program.h"

int main(int argc, char** argv) { return runProgram(splitEdition, argc, argv, nullptr); }
