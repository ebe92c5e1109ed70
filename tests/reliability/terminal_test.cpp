// SPDX-License-Identifier: GPL-3.0-or-later
// The single-key read of the weather question puts the terminal in raw mode; every way out
// of that read must put the terminal back. The program runs on a pseudo-terminal here, is
// brought to the weather question, and then ended by a signal, or given its key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "reliability/race_dir.h"
#include "support/fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

class PtyProgram {
public:
    explicit PtyProgram(const char* binary) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const std::string slaveName = ptsname(master_);
        slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            const int tty = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
            for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
            if (tty > 2) close(tty);
            close(master_);
            close(slave_);
            // No window may open when the weather key lets the program go on.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(binary, binary, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0 && slave_ >= 0; }
    pid_t pid() const { return pid_; }
    void type(const std::string& s) { ASSERT_EQ(write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

    // Whether the terminal is line by line with echo, as a shell leaves it.
    bool cooked() {
        termios t{};
        if (tcgetattr(slave_, &t) != 0) return false;
        return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
    // Waits, draining what the program writes, until the terminal is cooked (or not). The
    // limits are generous: under a full parallel test run a start can take seconds.
    bool waitForCooked(bool wanted, int ms = 15000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            drain();
            if (cooked() == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Waits until the program has written text (the pty passes it on a moment later than it
    // was written).
    bool waitForOutput(const std::string& text, int ms = 15000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            drain();
            if (output_.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Waits for the program to end; returns its wait status, or -1 on a timeout.
    int waitForEnd(int ms = 15000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            drain();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    const std::string& output() const { return output_; }

private:
    void drain() {
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            output_.append(buf, static_cast<std::size_t>(n));
        }
    }
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
};

// Answers every question but the weather: no players, no arrow, no track, speed 100.
const char* const answersBeforeWeather = "0\nn\n\n100\n";

// Every signal whose default action ends the program (SIGKILL aside, which no program can
// catch), sent while the weather read waits in raw mode: the program ends by that signal and
// the terminal is line by line with echo again.
std::vector<int> endingSignals() {
    std::vector<int> sigs = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,  SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,  SIGXCPU, SIGXFSZ,
                             SIGIO,   SIGPWR,  SIGSYS,  SIGPROF, SIGVTALRM, SIGRTMIN, SIGRTMAX};
#ifdef SIGSTKFLT
    sigs.push_back(SIGSTKFLT);
#endif
    return sigs;
}

TEST(Terminal, ASignalDuringTheKeyReadPutsTheTerminalBack) {
    for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
        for (int sig : endingSignals()) {
            SCOPED_TRACE(std::string(binary) + ", signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
            TempDir dir;
            writeRaceFiles();
            PtyProgram program(binary);
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(program.cooked());
            program.type(answersBeforeWeather);
            ASSERT_TRUE(program.waitForCooked(false)) << program.output();
            // The prompt is written before the terminal goes raw.
            EXPECT_TRUE(program.waitForOutput("Pocasi (s,w,o,c)")) << program.output();
            // An ignored key leaves the read waiting in raw mode.
            program.type("x");
            ASSERT_TRUE(program.waitForCooked(false));
            kill(program.pid(), sig);
            const int status = program.waitForEnd();
            ASSERT_NE(status, -1) << "the program did not end";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
            EXPECT_TRUE(program.cooked());
        }
    }
}

TEST(Terminal, TheWeatherKeyEndsTheRawMode) {
    TempDir dir;
    writeRaceFiles();
    PtyProgram program(DUORACE_BINARY);
    ASSERT_TRUE(program.started());
    program.type(answersBeforeWeather);
    ASSERT_TRUE(program.waitForCooked(false)) << program.output();
    // "w" is taken at once, without Enter; the program goes on to open its window, and the
    // terminal is cooked again whether that works or not.
    program.type("w");
    EXPECT_TRUE(program.waitForCooked(true)) << program.output();
}

TEST(Terminal, CtrlZDuringTheKeyReadKeepsTheReadGoing) {
    TempDir dir;
    writeRaceFiles();
    PtyProgram program(DUORACE_BINARY);
    ASSERT_TRUE(program.started());
    program.type(answersBeforeWeather);
    ASSERT_TRUE(program.waitForCooked(false)) << program.output();
    // The program leads its own session here, so the stop itself is discarded; what must hold is
    // that the handler gives the raw mode back and the read takes the next key.
    kill(program.pid(), SIGTSTP);
    kill(program.pid(), SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(program.waitForCooked(false));
    program.type("w");
    EXPECT_TRUE(program.waitForCooked(true)) << program.output();
}

}  // namespace
