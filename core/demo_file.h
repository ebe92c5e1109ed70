// SPDX-License-Identifier: GPL-3.0-or-later
// Demo files: the seeds, console answers and race keys of one run, one record a line.
//     demo 1
//     seeds S1 S2
//     answer TEXT
//     keys PASS CODE [CODE ...]
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DemoAnswer {
    std::string text;
    int line;
};

struct DemoKey {
    std::int64_t pass;
    std::uint8_t code;
};

struct Demo {
    std::uint32_t seeds[2];
    std::vector<DemoAnswer> answers;
    std::vector<DemoKey> keys;
    int lastLine;
};

constexpr std::int64_t maxDemoPass = 1'000'000'000'000'000LL;

// Parses a demo. On a fault returns false with "line N: what is wrong" in error.
bool parseDemo(const std::string& text, Demo& demo, std::string& error);
// The text of a demo, as parseDemo reads it back.
std::string formatDemo(const Demo& demo);
