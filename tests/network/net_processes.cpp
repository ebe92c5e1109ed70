// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/net_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts the test programs as child processes, follows them through the output files in their
// folders, and prepares the folders and demo texts they read. The constructor forks and sends the
// child's output to files; waitFor and port poll those files, while finish polls the child's
// state. running() is the step they share: it collects an ended child and stores its status, after
// which pid_ is -1 and no signal is sent to that number again. Folders passed to a Process must be
// absolute, because the child changes directory before it opens its output files.
const std::string duoraceBinary = DUORACE_BINARY;
const std::string relayBinary = UDP_RELAY_BINARY;
const std::string hostilePeerBinary = HOSTILE_PEER_BINARY;
const std::string roomRelayBinary = ROOM_RELAY_BINARY;

namespace {

// Steady time, so a change of the system clock neither shortens nor stretches a timeout.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

Process::Process(const std::string& folder, const std::string& binary, const std::vector<std::string>& args,
                 const std::vector<std::string>& env)
    : folder_(folder), started_(now()) {
    const std::string out = folder + "/stdout", err = folder + "/stderr";
    // A file left by an earlier process in the folder must not be read as this one's.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    // If fork fails, pid_ is -1: running() is then false and finish returns the initial status_,
    // -1.
    pid_ = ::fork();
    if (pid_ == 0) {
        // _exit skips the exit handlers and stream buffers copied from the test process. A failed
        // chdir or execv thus shows up as exit code 127.
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // putenv keeps the pointer rather than a copy; the strings in env stay alive in the child
        // until execv replaces it.
        for (const std::string& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
}

Process::~Process() { kill(); }

bool Process::running() {
    if (pid_ < 0) return false;
    int st = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. Once it returns the pid, the
    // child is reaped and cannot be waited for again, so the status is stored here.
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
        // A child ended by SIGTERM (15) gives 143, one that calls exit(5) gives 5.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        pid_ = -1;
        return false;
    }
    return true;
}

void Process::kill() {
    // A child that has already ended is reaped here and keeps its own exit code.
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    status_ = 128 + SIGKILL;
    pid_ = -1;
}

int Process::finish(double timeoutSeconds) {
    const double until = now() + timeoutSeconds;
    while (running()) {
        if (now() > until) {
            // This call returns -1, but status_ now holds 137 (128 + SIGKILL), which a later
            // finish would return.
            kill();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

std::string Process::out() const { return fileText(folder_ + "/stdout"); }
std::string Process::err() const { return fileText(folder_ + "/stderr"); }
double Process::secondsSinceStart() const { return now() - started_; }

bool Process::waitFor(bool onStderr, const std::string& text, double timeoutSeconds) {
    const double until = now() + timeoutSeconds;
    for (;;) {
        if ((onStderr ? err() : out()).find(text) != std::string::npos) return true;
        // The output is read once more, since the child may have written the text after the last
        // look and then ended.
        if (!running() || now() > until) return (onStderr ? err() : out()).find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int Process::port(bool onStderr, double timeoutSeconds) {
    if (!waitFor(onStderr, "port ", timeoutSeconds)) return -1;
    const std::string text = onStderr ? err() : out();
    const double until = now() + timeoutSeconds;
    // The number may still be on its way.
    for (;;) {
        const std::string t = onStderr ? err() : out();
        const std::size_t at = t.find("port ") + 5;
        std::size_t end = at;
        while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
        // The number counts only when another character follows its digits: "port 49" at the end
        // of the file may be the start of "port 49152", so the loop reads again.
        if (end > at && end < t.size()) return std::stoi(t.substr(at, end - at));
        if (now() > until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string gameFolder(const std::string& name, const std::vector<std::string>& without) {
    namespace fs = std::filesystem;
    fs::create_directories(name);
    // The game's pictures and tracks only: the installation test puts a stray file in the
    // build's data folder for a moment, which may be gone again before it could be copied.
    for (const auto& f : fs::directory_iterator(std::string(DUORACE_BUILD_DIR) + "/gamedata")) {
        const std::string file = f.path().filename().string();
        const std::string ext = f.path().extension().string();
        if ((ext == ".ksp" || ext == ".ort") && std::find(without.begin(), without.end(), file) == without.end())
            fs::copy_file(f.path(), fs::path(name) / file, fs::copy_options::overwrite_existing);
    }
    // Absolute, so that the path still holds after the child's chdir.
    return fs::absolute(name).string();
}

std::string demoText(std::uint32_t seed1, std::uint32_t seed2, const std::string& track, int speed,
                     const std::vector<std::pair<long, std::string>>& keys) {
    std::ostringstream d;
    d << "demo 1\nseeds " << seed1 << ' ' << seed2 << "\nanswer 2\nanswer n\nanswer " << track << "\nanswer " << speed
      << "\nanswer o\n";
    // The keys are written in the order given; {3000, "27"} becomes "keys 3000 27".
    for (const auto& [pass, codes] : keys) d << "keys " << pass << ' ' << codes << '\n';
    return d.str();
}

// A file that cannot be opened reads as empty, so callers can poll before the child has created
// it.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::size_t tracedPasses(const std::string& folder) {
    std::size_t most = 0;
    std::error_code ec;
    // With ec, a folder that cannot be opened yields no entries instead of an exception, and the
    // result is 0.
    for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = f.path().filename().string();
        if (name.rfind(".duorace-", 0) == 0 || name == "t") most = std::max(most, lineCount(f.path().string()));
    }
    return most;
}

std::size_t lineCount(const std::string& path) {
    const std::string t = fileText(path);
    // Only ended lines count: "a\nb" gives 1, so a line still being written is left out.
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n'));
}
