// SPDX-License-Identifier: GPL-3.0-or-later
// duorace in the browser: the same program in its page (web/), on the page's backend.
#include <sys/stat.h>

#include <cstdlib>

#include "editions/split.h"
#include "game/program.h"
#include "net/session.h"
#include "platform_web/web_backend.h"

int main(int argc, char** argv) {
    // Emscripten starts a program with every permission masked, so the files it writes could
    // not be read back; the page runs it with the mask a shell gives.
    ::umask(022);
    // The program ends through exit() even when main returns: after the race has yielded to
    // the browser, main's return reaches no caller that would end the run.
    // The network flags as the native program takes them: a page joins or watches over WebSocket.
    const ProgramExtension network = netExtension(takeNetFlags(argc, argv));
    std::exit(runProgram(splitEdition, argc, argv, &webBackend, &network));
}
