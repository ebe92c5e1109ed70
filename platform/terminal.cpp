// The saved terminal settings and the handlers that restore them.
#include "platform/terminal.h"

#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace {
termios saved{};
volatile std::sig_atomic_t rawActive = 0;
bool guardsInstalled = false;

void onSignal(int sig) {
    if (rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        rawActive = 0;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(sig, &sa, nullptr);
    }
}

RawTerminal::RawTerminal() {
    if (!isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawActive = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() { restoreTerminal(); }
