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

void endProgram(int code, std::string_view line) {
    std::fflush(stdout);
    if (!line.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::exit(code);
}

void runtimeError(int code, std::string_view where) {
    endProgram(code, "Runtime error " + std::to_string(code) + " at " + std::string(where) + ".");
}

void fatalError(int code, std::string_view message) { endProgram(code, name + ": " + std::string(message)); }

void quietExit(int code) { endProgram(code, {}); }
