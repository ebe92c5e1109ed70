// SPDX-License-Identifier: GPL-3.0-or-later
// The saved terminal settings and the handlers that restore them.
#include "platform/terminal.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/keyboard.h"
#include "platform/output_file.h"

namespace {
termios saved{};
termios rawSettings{};
volatile std::sig_atomic_t rawActive = 0;
bool guardsInstalled = false;

// SIGINT, SIGTERM and SIGHUP while the race runs: the first one ends the race as Esc does.
volatile std::sig_atomic_t raceListening = 0;
volatile std::sig_atomic_t raceSignal = 0;

bool endsTheRace(int sig) { return sig == SIGINT || sig == SIGTERM || sig == SIGHUP; }

void onSignal(int sig) {
    if (raceListening && raceSignal == 0 && endsTheRace(sig)) {
        raceSignal = sig;
        keyboardQuitFromSignal();
        return;
    }
    if (rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        rawActive = 0;
    }
    removeOutputTemporaries();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Every signal whose default action ends the program (SIGKILL and SIGSTOP cannot be caught).
std::vector<int> endingSignals() {
    std::vector<int> sigs = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                             SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
    sigs.push_back(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
    return sigs;
}

// Ctrl+Z during the single-key read: the shell gets its terminal back while the program is
// stopped, and the raw mode returns when it is continued.
void onStop(int) {
    const bool wasRaw = rawActive != 0;
    if (wasRaw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER;
    sigaction(SIGTSTP, &sa, nullptr);
    if (wasRaw) tcsetattr(STDIN_FILENO, TCSANOW, &rawSettings);
}

}  // namespace

void restoreTerminal() {
    if (rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        rawActive = 0;
    }
}

void installTerminalGuards() {
    if (guardsInstalled) return;
    guardsInstalled = true;
    std::atexit(restoreTerminal);
    for (int sig : endingSignals()) {
        struct sigaction old {};
        // A signal the program was started with ignored (nohup, a background job) stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(sig, &sa, nullptr);
    }
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_NODEFER;
    sigaction(SIGTSTP, &stop, nullptr);
}

RawTerminal::RawTerminal() {
    if (!isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawSettings = raw;
    rawActive = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() { restoreTerminal(); }

void signalsEndTheRace(bool on) { raceListening = on ? 1 : 0; }

int signalThatEndedTheRace() { return raceSignal; }

void resetRaceSignal() { raceSignal = 0; }

bool startedWithoutATerminal() {
    struct stat info {};
    return ::fstat(0, &info) == 0 && S_ISCHR(info.st_mode) && ::isatty(0) == 0;
}
