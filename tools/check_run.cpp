// SPDX-License-Identifier: GPL-3.0-or-later
// The track checker's program runs over fork and exec.
#include "tools/check_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace fs = std::filesystem;

// Makes a scratch folder, runs a program in it with its output in a log, and finds the programs
// installed beside the running one. Failure to make or find a folder gives an empty path.
fs::path makeCheckFolder() {
    char pattern[] = "/tmp/trackcheck.XXXXXX";
    return mkdtemp(pattern) ? fs::path(pattern) : fs::path();
}

bool runInFolder(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                 const std::string& log, int& exitCode) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Text still buffered at the fork would be copied into the child and written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The folder changes first, so a relative log or program path counts from dir.
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that could not start gives 127, one ended by a signal -1; both still return true.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

fs::path programsBesideChecker() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(self.parent_path() / "duorace", ec)) return self.parent_path();
    return {};
}
