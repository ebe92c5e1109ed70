// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of the program but the normal one ends here; atexit handlers put back the
// terminal and close the window.
#include "platform/runtime_error.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/message_text.h"
#include "platform/window_console.h"

namespace {
std::string name = "duorace";
int (*displayLostEnd)() = nullptr;

// A player who started the game from an icon sees no standard error: the report also goes to
// the window's text screen, which waits for a key before the program ends.
void showInWindow(std::string_view report) {
    static bool showing = false;
    if (showing) return;
    showing = true;
    windowConsoleShowError(report);
}
}  // namespace

void setProgramName(std::string_view n) { name = std::string(n); }
const char* programName() { return name.c_str(); }

void endProgram(int code, std::string_view line) {
    std::fflush(stdout);
    if (!line.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
        showInWindow(line);
    }
    std::exit(code);
}

void runtimeError(int code, std::string_view where) {
    endProgram(code, "Runtime error " + std::to_string(code) + " at " + printableText(where) + ".");
}

void reportError(std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(message).c_str());
}

void fatalError(int code, std::string_view message) { endProgram(code, name + ": " + printableText(message)); }

void quietExit(int code) { endProgram(code, {}); }

void setDisplayLostEnd(int (*end)()) { displayLostEnd = end; }

void displayLost() {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the window's display is gone; the race ends here\n", name.c_str());
    // The window is forgotten, not closed: closing it would talk to the lost display. Only
    // once: whatever touches the display again must not come back here.
    resetBackend();
    if (int (*const end)() = displayLostEnd) {
        displayLostEnd = nullptr;
        end();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitDisplayLost);
}
