// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time error report: how the program ends when a file or a numeric answer fails.
#pragma once
#include <string_view>

// The one way out for every end but the normal one: stdout flushed, the line (if any) on
// stderr, exit code given; the atexit handlers put back the terminal and close the window.
[[noreturn]] void endProgram(int code, std::string_view line);
// Writes "Runtime error N at WHERE." on stderr and ends the program with exit code N.
[[noreturn]] void runtimeError(int code, std::string_view where);
// Writes "PROGRAM: MESSAGE" on stderr, control bytes in it escaped (see message_text.h).
void reportError(std::string_view message);
// Writes "PROGRAM: MESSAGE" on stderr and ends the program with the exit code given.
[[noreturn]] void fatalError(int code, std::string_view message);
// Ends the program with the exit code given and nothing written.
[[noreturn]] void quietExit(int code);
void setProgramName(std::string_view name);
const char* programName();

// The exit code of a race whose window lost its display.
constexpr int exitDisplayLost = 6;
// What must still happen when the display is lost (the results and the outputs); it returns
// the run's exit code, which the loss replaces.
void setDisplayLostEnd(int (*end)());
// The window's display is gone: the registered end runs, then the program ends at once with
// exitDisplayLost and no exit handlers (they would talk to the lost display).
[[noreturn]] void displayLost();
