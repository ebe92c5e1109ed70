// SPDX-License-Identifier: GPL-3.0-or-later
// Real processes for the network tests: duorace hosts, guests and spectators and the UDP
// relay, each in a folder of its own with its output in files, on 127.0.0.1 only.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A child process whose stdout and stderr go to files in its folder. It is killed when the
// object goes, so a failed test leaves nothing running.
class Process {
public:
    Process(const std::string& folder, const std::string& binary, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits until the output file (stdout or stderr) holds text; false after timeout seconds
    // or when the process ended first.
    bool waitFor(bool onStderr, const std::string& text, double timeoutSeconds);
    // The number after "port " in its output, or -1 when none came within timeoutSeconds.
    int port(bool onStderr, double timeoutSeconds);
    // Waits for the end: the exit code, 128 + signal when killed, -1 when it did not end in time
    // (it is killed then).
    int finish(double timeoutSeconds);
    void kill();
    bool running();
    std::string out() const;
    std::string err() const;
    double secondsSinceStart() const;
    pid_t pid() const { return pid_; }

private:
    std::string folder_;
    pid_t pid_ = -1;
    int status_ = -1;
    double started_ = 0;
};

// A folder under the current one holding the game's data (the build's gamedata) but for the
// files named in without.
std::string gameFolder(const std::string& name, const std::vector<std::string>& without = {});

extern const std::string duoraceBinary;
extern const std::string relayBinary;
extern const std::string hostilePeerBinary;
// duorace-relay, the rooms by code (relayBinary is the test's link that spoils packets).
extern const std::string roomRelayBinary;

// A host's demo: seeds, answers (2 players, no arrow, the track, speed, weather) and keys.
std::string demoText(std::uint32_t seed1, std::uint32_t seed2, const std::string& track, int speed,
                     const std::vector<std::pair<long, std::string>>& keys);
std::string fileText(const std::string& path);
void writeFileText(const std::string& path, const std::string& text);
std::size_t lineCount(const std::string& path);
// How far a race traced in this folder has come: the lines of its trace, which is written to a
// temporary file (".duorace-...") until the race ends.
std::size_t tracedPasses(const std::string& folder);
