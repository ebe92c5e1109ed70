// SPDX-License-Identifier: GPL-3.0-or-later
// Running a real program in a directory of its own, so that many runs can go on at once.
#pragma once
#include <string>
#include <vector>

struct ProgramRun {
    int exitCode = -1;  // 128 + signal when killed
    std::string out;
    std::string err;
};

// Runs binary with args in dir, stdin from /dev/null, stdout and stderr captured through files
// in dir; a run longer than timeoutSeconds is killed.
ProgramRun runIn(const std::string& dir, const std::string& binary, const std::vector<std::string>& args,
                 double timeoutSeconds);

std::string fileText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
