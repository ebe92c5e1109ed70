// SPDX-License-Identifier: GPL-3.0-or-later
// Raw terminal mode for the single-key read, put back on every way out of the program, and
// the signals that end the race.
#pragma once

// While one lives, stdin (when it is a terminal) delivers each key at once, without echo.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
};

// Installs the handlers that put the terminal back (and remove the outputs' temporary files)
// on exit and on every signal whose default action ends the program.
void installTerminalGuards();
void restoreTerminal();
// While on, the first SIGINT, SIGTERM or SIGHUP ends the race as Esc does (a second one ends
// the program); signalThatEndedTheRace tells which, or 0.
void signalsEndTheRace(bool on);
int signalThatEndedTheRace();
void resetRaceSignal();
// A desktop launcher gives the program /dev/null (or another character device that is no
// terminal) for its input, and Windows' Explorer a console of its own: then the console goes
// into the window, if there is one.
bool startedWithoutATerminal();
