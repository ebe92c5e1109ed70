// SPDX-License-Identifier: GPL-3.0-or-later
// solorace: one player and one wide view.
#include "editions/wide.h"
#include "game/program.h"
#include "platform_sdl/sdl_backend.h"

int main(int argc, char** argv) { return runProgram(wideEdition, argc, argv, &sdlBackend); }
