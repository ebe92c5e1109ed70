// SPDX-License-Identifier: GPL-3.0-or-later
// Running a built program as a user would: a child process with its own stdin, stdout and
// stderr and a time limit. No game code: the model comparison links this alone.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;  // 128 + signal when a signal ended it
    int signal = 0;     // the signal that ended it, 0 if none
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs binary with args. input is written to its stdin, which is then closed (an empty input
// is an empty pipe). A run longer than timeoutSeconds is killed and marked timedOut. DISPLAY
// and WAYLAND_DISPLAY are removed, so no window opens unless env sets one again; env holds
// "NAME=VALUE" settings, and "NAME" alone removes that variable. dir: the working folder of the child, the current one
// when empty. stdin is fed while stdout and stderr are drained, so a program that writes much while it reads much never
// blocks on a full pipe.
ProgramRun runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "",
                     double timeoutSeconds = 20.0, const std::vector<std::string>& env = {},
                     const std::string& dir = "");

// Asks done every 20 ms until it holds or the seconds have passed; its last answer.
bool waitUntil(const std::function<bool()>& done, double seconds = 20);

// The two programs of this build.
extern const std::string duorace;
extern const std::string solorace;
