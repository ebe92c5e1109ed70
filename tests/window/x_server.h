// SPDX-License-Identifier: GPL-3.0-or-later
// A real X server for the window tests: an Xvfb of the test process's own, started on first use
// (it picks a free display itself) and stopped when the process ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

class XServer {
public:
    // Empty when no Xvfb could be started.
    static const std::string& display() { return instance().display_; }

private:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server that resets when its last client leaves refuses the next
            // window for a moment.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline && poll(&p, 1, 200) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    static XServer& instance() {
        static XServer server;
        return server;
    }

    pid_t pid_ = -1;
    std::string display_;
};

// Why the tests that type into windows and read them back cannot run here (they need the
// server, xdotool and xwd), or empty.
inline std::string xTestsUnavailable() {
    if (XServer::display().empty()) return "no Xvfb could be started";
    if (std::system("command -v xdotool > /dev/null") != 0 || std::system("command -v xwd > /dev/null") != 0)
        return "xdotool and xwd are needed";
    return "";
}
