// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes for the model comparison: fork, change directory, exec, wait with a limit.
#include "tests/model/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Runs one program as a child process and hands back its exit code with what it printed. runIn
// points the child's output at two files in the run directory, waits for it to end and only then
// reads them back through fileText. The two writers put text or bytes on disk unchanged.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream o(path, std::ios::binary);
    o << text;
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ProgramRun runIn(const std::string& dir, const std::string& binary, const std::vector<std::string>& args,
                 double timeoutSeconds) {
    ProgramRun r;
    const std::string outPath = dir + "/stdout.txt";
    const std::string errPath = dir + "/stderr.txt";
    std::vector<std::string> argvText{binary};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // execv takes a null-terminated array of writable pointers; these point into argvText, which
    // must not be changed after the loop.
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    const pid_t pid = fork();
    if (pid == 0) {
        // The directory changes before execv, so a relative binary path is looked up in dir.
        // Set-up failures come back as exit codes 120 to 122.
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(121);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(122);
    }
    // When fork fails exitCode stays -1.
    if (pid < 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait blocks until the killed child is reaped; status then normally holds
            // SIGKILL, which gives 128 + 9 = 137.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = fileText(outPath);
    r.err = fileText(errPath);
    return r;
}
