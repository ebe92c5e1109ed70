// SPDX-License-Identifier: GPL-3.0-or-later
// Fork, exec and a poll loop that feeds stdin while it drains stdout and stderr.
#include "support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

// Runs a program as a child process over three pipes and collects what it wrote and how it ended.
// runBinary builds the argument and environment arrays, forks, then loops on poll, writing input
// and reading both outputs piece by piece under one deadline. The loop ends when both outputs are
// at end of file or the time is up; then the child is reaped and its status goes into the
// ProgramRun. waitUntil stands apart and repeats a check with sleeps between.
const std::string duorace = DUORACE_BINARY;
const std::string solorace = SOLORACE_BINARY;

namespace {

// Reads the present flags first, so that O_NONBLOCK is added and the others stay set.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ProgramRun runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                     double timeoutSeconds, const std::vector<std::string>& env, const std::string& dir) {
    int in[2], out[2], err[2];
    ProgramRun r;
    // Close-on-exec, so a child started at the same time by another thread holds none of them.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return r;
    std::vector<std::string> argStore;
    argStore.push_back(binary);
    argStore.insert(argStore.end(), args.begin(), args.end());
    // argv holds bare pointers into argStore, so argStore must be complete before this loop: a
    // later push_back could move the strings.
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child's environment: this one without a display, so no window opens in these tests
    // whatever the machine offers, then the settings given. Made before the fork: between fork
    // and exec a threaded test may only make async-signal-safe calls.
    std::vector<std::string> envStore;
    // An entry without '=' is its own name, because find gives npos and substr then keeps
    // everything. So a bare "NAME" in env drops the inherited variable here, and the loop that
    // copies env passes it over.
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") continue;
        bool overridden = false;
        for (const std::string& given : env) overridden = overridden || nameOf(given) == name;
        if (!overridden) envStore.push_back(entry);
    }
    for (const std::string& given : env)
        if (given.find('=') != std::string::npos) envStore.push_back(given);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // A child that stops reading its stdin early must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    setNonBlocking(in[1]);
    setNonBlocking(out[0]);
    setNonBlocking(err[0]);

    std::size_t written = 0;
    int inFd = in[1];
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (outOpen || errOpen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // left is cut to whole milliseconds, so less than one counts as time up. A child ended by
        // this kill is reported with signal 9 and exit code 137.
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        int outAt = -1, errAt = -1, inAt = -1;
        if (outOpen) fds[outAt = n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[errAt = n++] = {err[0], POLLIN, 0};
        if (inFd >= 0) fds[inAt = n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 200))) < 0) continue;
        char buf[8192];
        // One read of at most 8192 bytes a round; what remains makes the next poll return at once.
        // Every revents bit counts, since a closed writer may show as POLLHUP without POLLIN, and
        // only the read then finds the end of file.
        auto drain = [&](int at, int fd, std::string& into, bool& open) {
            if (at < 0 || fds[at].revents == 0) return;
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) {
                into.append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                open = false;
            }
        };
        drain(outAt, out[0], r.out, outOpen);
        drain(errAt, err[0], r.err, errOpen);
        if (inAt >= 0 && fds[inAt].revents != 0) {
            const ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            // A write error such as EPIPE, when the child has closed its stdin, counts the rest of
            // the input as written, so the pipe is closed below and polled no more.
            if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + r.signal;
    return r;
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look, since the condition may have come true during the final sleep; it also gets
    // done asked once when seconds is 0.
    return done();
}
