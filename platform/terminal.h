// SPDX-License-Identifier: GPL-3.0-or-later
// Raw terminal mode for the single-key read, put back on every way out of the program.
#pragma once

// While one lives, stdin (when it is a terminal) delivers each key at once, without echo.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
};

// Installs the handlers that put the terminal back on exit and on fatal signals.
void installTerminalGuards();
void restoreTerminal();
