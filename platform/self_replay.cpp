// SPDX-License-Identifier: GPL-3.0-or-later
// The program's child run: posix_spawn of /proc/self/exe, waited for with a time limit.
#include "platform/self_replay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

#ifdef __EMSCRIPTEN__
// The page runs the child: a fresh instance of the program with the files of the folder the
// arguments name and the page's tracks, and the files it writes there copied back. The page
// waits for it, and this run with it (Asyncify).
// Plain functions and loose comparisons only: the formatter splits "=>" and "===".
EM_JS(int, pageRunChild, (const char* argsJson), {
    if (!Module.page || !Module.page.runChild) return -1;
    var args = JSON.parse(UTF8ToString(argsJson));
    return Asyncify.handleSleep(function(wakeUp) {
        // The run goes on from here, to its end: its exit() is how every run ends, not a fault.
        var done = function(code) {
            try {
                wakeUp(code);
            } catch (e) {
                if (!(e && e.name == "ExitStatus")) throw e;
            }
        };
        Module.page.runChild(args, FS).then(
            done, function() { done(-2); });
    });
});
#endif

namespace {

std::string selfProgram;

}  // namespace

void useSelfProgram(const std::string& path) { selfProgram = path; }

bool runSelf(const std::vector<std::string>& args, std::string& error, int timeoutSeconds) {
#ifdef __EMSCRIPTEN__
    (void)timeoutSeconds;
    std::string json = "[";
    for (const std::string& a : args) {
        if (json.size() > 1) json += ",";
        json += "\"";
        for (const char c : a) {
            if (c == '"' || c == '\\') json += '\\';
            json += c;
        }
        json += "\"";
    }
    json += "]";
    const int code = pageRunChild(json.c_str());
    if (code == 0) return true;
    error = code < 0 ? "the page runs no second program" : "the replay ended with exit code " + std::to_string(code);
    return false;
#else
    char self[4096];
    if (!selfProgram.empty() && selfProgram.size() < sizeof self) {
        selfProgram.copy(self, selfProgram.size());
        self[selfProgram.size()] = '\0';
    } else {
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            error = "cannot find the program's own file";
            return false;
        }
        self[n] = '\0';
    }
    std::vector<char*> argv{self};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::string("cannot start the replay: ") + std::strerror(rc);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            error = std::string("lost the replay: ") + std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            error = "the replay took longer than " + std::to_string(timeoutSeconds) + " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) ? "the replay ended with exit code " + std::to_string(WEXITSTATUS(status))
                              : "the replay was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
#endif
}
