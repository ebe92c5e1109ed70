// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one of the built programs in the working directory with given stdin bytes and a time
// limit, and collects what it wrote and how it ended.
#pragma once
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;  // -1 when it ended by a signal or was killed
    int signal = 0;     // the signal that ended it, 0 if none
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Starts binary with args; stdin is a pipe holding input, then end of input. A run longer
// than timeoutMs is killed and marked timedOut.
ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                      int timeoutMs = 10000);

// The names in the working directory, sorted.
std::vector<std::string> directoryNames();
