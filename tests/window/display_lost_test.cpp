// SPDX-License-Identifier: GPL-3.0-or-later
// The X server of a window race goes away (it ended, the session closed): the race ends as Esc
// does, with the results, the trace, the screenshot and a recording that replays, and exit
// code 6, where Xlib alone would end the program with code 1 and nothing written. The test
// starts an Xvfb of its own and ends it in the middle of the race.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An Xvfb on a display it picks itself; empty display when none could be started.
struct OwnXServer {
    OwnXServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline && ::poll(&p, 1, 200) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    void end() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~OwnXServer() { end(); }
    pid_t pid = -1;
    std::string display;
};

long traceInProgress() {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(".duorace-", 0) == 0) return static_cast<long>(e.file_size());
    return -1;
}

TEST(DisplayLost, TheRaceEndsWithItsResultsAndOutputsAndExitCodeSix) {
    OwnXServer x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb could be started";
    TempDir dir;
    writeFixtureTiles('s');
    writeFixtureCars();
    writeTrack("zakl.ort", uniformTrack(0));
    {
        std::ofstream answers("answers.txt");
        answers << "0\nn\n\n0\ns";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("answers.txt", O_RDONLY);
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("DISPLAY", x.display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::execl(DUORACE_BINARY, DUORACE_BINARY, "--trace", "t.txt", "--record", "r.demo", "--screenshot", "s.png",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The race has run a while when its trace has reached the disk.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (traceInProgress() <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    x.end();
    int status = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "the program did not end: " << textOf("err.txt");
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 6) << textOf("err.txt");
    EXPECT_NE(textOf("err.txt").find("display is gone"), std::string::npos) << textOf("err.txt");
    const std::string out = textOf("out.txt");
    EXPECT_NE(out.find(" Prvni hrac : 0\n Druhy hrac : 0\n Pocitac    : "), std::string::npos) << out;
    EXPECT_EQ(textOf("s.png").rfind("\x89PNG", 0), 0u);
    EXPECT_EQ(traceInProgress(), -1);
    EXPECT_GT(textOf("t.txt").size(), 0u);
    // The recording replays: its race ends where the lost display ended this one.
    const std::string command = std::string(DUORACE_BINARY) + " --headless --replay r.demo > replay.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << textOf("replay.txt") << textOf("r.demo");
}

}  // namespace
