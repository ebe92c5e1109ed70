// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of the program but the normal one ends here; atexit handlers put back the
// terminal and close the window.
#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string name = "duorace";
}

void setProgramName(std::string_view n) { name = std::string(n); }
const char* programName() { return name.c_str(); }

void runtimeError(int code, std::string_view where) {
    std::fflush(stdout);
    std::fprintf(stderr, "Runtime error %d at %.*s.\n", code, static_cast<int>(where.size()), where.data());
    std::exit(code);
}

void fatalError(int code, std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(message.size()), message.data());
    std::exit(code);
}

void quietExit(int code) {
    std::fflush(stdout);
    std::exit(code);
}
