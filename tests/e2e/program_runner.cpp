// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for the end-to-end tests, and the data files the programs read.
#include "e2e/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "support/fixtures.h"

// Runs a program as a child process, feeding its stdin and collecting its stdout and stderr
// through pipes, and writes the data such programs read. One poll loop serves all three streams,
// so a full pipe on one cannot stall the others; it ends at end of file on both outputs or at the
// time limit, and the child is reaped after it. The child inherits the current directory, so data
// written under bare names must be in place before the run.
const std::string duorace = DUORACE_BINARY;
const std::string solorace = SOLORACE_BINARY;

namespace {

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                    double timeoutSeconds, const std::vector<std::string>& env) {
    int in[2], out[2], err[2];
    RunResult r;
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return r;
    std::vector<std::string> argStore;
    argStore.push_back(binary);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argStore, which must be complete by now: another push_back could
    // move the strings and leave argv dangling.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // A child that kept its copy of in[1] would never see end of file on stdin, since its own
        // write end would still be open.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        // No window may open in these tests, whatever the machine offers.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        for (const std::string& e : env) {
            const std::size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        ::execv(binary.c_str(), argv.data());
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
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        int outAt = -1, errAt = -1, inAt = -1;
        // The open streams are packed without gaps and each index is noted: with only stdout
        // closed, errAt is 0 and inAt is 1, while outAt stays -1.
        if (outOpen) fds[outAt = n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[errAt = n++] = {err[0], POLLIN, 0};
        if (inFd >= 0) fds[inAt = n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 200))) < 0) continue;
        char buf[8192];
        auto drain = [&](int at, int fd, std::string& into, bool& open) {
            // Any event counts, not just POLLIN: a closed, emptied pipe may report only POLLHUP,
            // and the read must still run to return 0 and end the stream.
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
            // Other errors, such as EPIPE from a child that has closed its stdin, count the rest
            // as written, so that the pipe is closed and no longer polled.
            if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    // Still open after a timeout or when the child closed both outputs early; closing it before
    // waitpid lets a child waiting for end of file exit.
    if (inFd >= 0) ::close(inFd);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed child gives 128 plus the signal, so SIGKILL, 9, gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

void writeGameData() {
    for (char weather : {'s', 'w', 'o', 'c'}) writeFixtureTiles(weather);
    writeFixtureCars();
    writeTrack("zakl.ort", uniformTrack(0));
}

void writeRingTrack(const std::string& name) {
    Track t = uniformTrack(10);
    // Only the two outermost cells on each side become 0: (21, 25) does, (22, 25) keeps 10.
    for (int x = 20; x <= 40; ++x)
        for (int y = 20; y <= 30; ++y)
            if (x <= 21 || x >= 39 || y <= 21 || y >= 29) t.grid[x][y] = 0;
    t.startCells[1] = {30, 20, 2};
    t.startCells[2] = {30, 21, 2};
    t.startCells[3] = {27, 20, 2};
    t.startCells[4] = {27, 21, 2};
    t.checkpoints[1] = {30, 29};
    t.checkpoints[2] = {30, 30};
    // Round the corners clockwise; the fifth, back on the top stretch, is where the route wraps
    // to the first, so no corner is skipped.
    t.waypoints[1] = {39, 21};
    t.waypoints[2] = {39, 29};
    t.waypoints[3] = {21, 29};
    t.waypoints[4] = {21, 21};
    t.waypoints[5] = {30, 20};
    t.waypointCount = 5;
    writeTrack(name, t);
}

std::string readText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // A final newline adds no empty line: two lines that both end in one give two entries, and an
    // empty text gives none.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
