// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console's counterparts of the terminal settings and the signals: the console's
// line and echo modes for the single-key read, its control events (Ctrl+C, Ctrl+Break, the
// window closed) for the signals that end the race.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/output_file.h"
#include "platform/terminal.h"
#include "platform/windows_text.h"

namespace {
DWORD savedMode = 0;
volatile LONG rawActive = 0;
bool guardsInstalled = false;

volatile std::sig_atomic_t raceListening = 0;
volatile std::sig_atomic_t raceSignal = 0;

// The signal numbers a Linux shell would see, so the exit codes are the same: Ctrl+C and
// Ctrl+Break are SIGINT, a closed console window a hang-up.
constexpr int hangUp = 1;

HANDLE consoleInput() { return reinterpret_cast<HANDLE>(_get_osfhandle(0)); }

void putBackConsole() {
    if (InterlockedExchange(&rawActive, 0) != 0) SetConsoleMode(consoleInput(), savedMode);
}

BOOL WINAPI onControl(DWORD event) {
    const int sig = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : hangUp;
    if (raceListening && raceSignal == 0 && event != CTRL_CLOSE_EVENT) {
        raceSignal = sig;
        keyboardQuitFromSignal();
        return TRUE;
    }
    // A second one, or one outside the race, ends the program as the signal would on Linux.
    putBackConsole();
    removeOutputTemporaries();
    ExitProcess(static_cast<UINT>(128 + sig));
}

void onSignal(int sig) {
    putBackConsole();
    removeOutputTemporaries();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void restoreTerminal() { putBackConsole(); }

void installTerminalGuards() {
    if (guardsInstalled) return;
    guardsInstalled = true;
    std::atexit(restoreTerminal);
    // The dialogue's texts are UTF-8, as on Linux.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(onControl, TRUE);
    for (int sig : {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGTERM}) std::signal(sig, onSignal);
}

RawTerminal::RawTerminal() {
    if (!descriptorIsConsole(0)) return;
    DWORD mode = 0;
    if (GetConsoleMode(consoleInput(), &mode) == 0) return;
    savedMode = mode;
    rawActive = 1;
    SetConsoleMode(consoleInput(), mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
}

RawTerminal::~RawTerminal() { restoreTerminal(); }

void signalsEndTheRace(bool on) { raceListening = on ? 1 : 0; }

int signalThatEndedTheRace() { return raceSignal; }

void resetRaceSignal() { raceSignal = 0; }

bool startedWithoutATerminal() {
    const HANDLE input = consoleInput();
    const DWORD type = input == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(input);
    // NUL for its input, as /dev/null from a launcher.
    if (type == FILE_TYPE_CHAR && !descriptorIsConsole(0)) return true;
    // Explorer starts a console program with a console of its own: alone on it, the program
    // was not started from a command prompt. That console goes; the window takes the dialogue,
    // and the standard streams are NUL, as /dev/null from a Linux launcher, so the results
    // written to them are written.
    DWORD processes[2];
    if (descriptorIsConsole(0) && GetConsoleProcessList(processes, 2) == 1) {
        std::fflush(stdout);
        FreeConsole();
        if (const int nul = _open("NUL", _O_RDWR | _O_BINARY); nul >= 0) {
            for (int fd = 0; fd <= 2; ++fd) _dup2(nul, fd);
            _close(nul);
        }
        return true;
    }
    return false;
}
