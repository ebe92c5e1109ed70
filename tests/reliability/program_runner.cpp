// SPDX-License-Identifier: GPL-3.0-or-later
// Fork, exec and a poll loop that feeds stdin while it drains stdout and stderr, so a program
// that writes much while it reads much never blocks on a full pipe.
#include "reliability/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

// Runs a child with its three standard streams on pipes and returns what it wrote and how it
// ended. The parent keeps one end of each pipe and loops in poll until both outputs reach end of
// file or the deadline passes, then reaps the child and splits the wait status into exitCode or
// signal. A descriptor set to -1 marks a finished stream, which poll skips. The directory listing
// below stands apart from this and lets a caller compare names before and after a run.
ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                      int timeoutMs) {
    ProgramRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its own copy of in[1] too, or its stdin would never reach end of
        // input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails, so a missing binary shows as exitCode 127.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A program that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of more input than the pipe has room for could stall here while the child
    // waits for its output to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    int inFd = in[1];
    std::size_t written = 0;
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFd = out[0], errFd = err[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outFd >= 0 || errFd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(std::min<long long>(left, 200))) < 0) continue;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outFd : errFd;
            // Tests for any event, not just POLLIN: a hang-up without data must also reach read,
            // whose 0 closes the stream and lets the loop end.
            if (fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order; sorting makes two listings comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}
