// SPDX-License-Identifier: GPL-3.0-or-later
// duorace: up to two players on a split screen.
#include "editions/split.h"
#include "game/program.h"
#include "platform_sdl/sdl_backend.h"

int main(int argc, char** argv) { return runProgram(splitEdition, argc, argv, &sdlBackend); }
