// SPDX-License-Identifier: GPL-3.0-or-later
// duorace: up to two players on a split screen, or two on two machines over the network.
#include "editions/split.h"
#include "game/program.h"
#include "net/session.h"
#include "platform_sdl/sdl_backend.h"

int main(int argc, char** argv) {
    const ProgramExtension network = netExtension(takeNetFlags(argc, argv));
    return runProgram(splitEdition, argc, argv, &sdlBackend, &network);
}
