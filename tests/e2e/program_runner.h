// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real programs for the end-to-end tests: a child process in the current
// directory with piped stdin, stdout and stderr and a time limit, plus the game data they need.
#pragma once
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;  // 128 + signal when killed
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs binary with args; input is written to its stdin, which is then closed. A run that
// takes longer than timeoutSeconds is killed and reported as timed out. env holds
// "NAME=VALUE" settings for the child; DISPLAY and WAYLAND_DISPLAY are always removed.
RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "",
                    double timeoutSeconds = 20.0, const std::vector<std::string>& env = {});

// Pictures for the weather letters used in the tests and a road-only "zakl.ort".
void writeGameData();

// A closed road ring, two cells wide, in a grid of trees: columns 20 to 40, rows 20 to 30.
// Cars start on the top stretch heading east; the checkpoints cross the bottom stretch and
// the waypoints lead round clockwise, so a computer car laps it.
void writeRingTrack(const std::string& name);

std::string readText(const std::string& name);
void writeText(const std::string& name, const std::string& text);

// The lines of a text, each without its line end.
std::vector<std::string> linesOf(const std::string& text);

extern const std::string duorace;
extern const std::string solorace;
