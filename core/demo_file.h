// SPDX-License-Identifier: GPL-3.0-or-later
// Demo files: the seeds, console answers and race keys of one run, one record a line.
//     demo 1
//     seeds S1 S2
//     answer TEXT
//     keys PASS CODE [CODE ...]
//     laps N      (optional: the race ended when a car completed N laps)
//     time-trial  (optional: the player cars raced alone against the clock)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/answer_lines.h"
#include "platform/key_source.h"

// The same records as the answer lines and the scripted keys, so a replay moves them over.
using DemoAnswer = ScriptedAnswer;
using DemoKey = ScriptedKey;

struct Demo {
    std::uint32_t seeds[2];
    std::vector<DemoAnswer> answers;
    std::vector<DemoKey> keys;
    int lastLine;
    int laps = 0;  // 0 when the demo has no "laps" line: Esc ended the race
    bool timeTrial = false;
};

// A replay races at most this many passes: in the window at most a thousand passes a second,
// so over 27 hours of racing; headless about 13 minutes at Speed 0.
constexpr std::int64_t maxDemoPass = 100'000'000;
// A demo file is at most this long (16 MiB), whatever it holds; a recording of hours of racing
// is a few hundred kilobytes.
constexpr std::int64_t maxDemoBytes = 16 << 20;

// Reads a demo file line by line: it must be a regular file of at most maxDemoBytes. A line
// ends at "\n" or "\r\n", the last one at the end of the file too. On a fault returns false
// with the reason ("line N: ..." for a fault of a line) in error. The one reader of demos: the
// game, its tests and its fuzz target all read them here.
bool readDemoFile(const std::string& path, Demo& demo, std::string& error);
// The text of a demo, as readDemoFile reads it back.
std::string formatDemo(const Demo& demo);
