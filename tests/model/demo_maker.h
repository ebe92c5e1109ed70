// SPDX-License-Identifier: GPL-3.0-or-later
// Random demos and tracks for comparing the real programs with the race model: answers with
// rejected ones in front, speeds, small tracks with odd waypoint counts, and busy key lines.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/model/race_model.h"

// A track as its file lays it out; index 0 of each table unused.
struct ModelTrack {
    std::int16_t grid[100][100]{};
    std::int16_t start[5][3]{};
    std::int16_t checkpoints[9][2]{};
    std::int16_t waypoints[51][2]{};
    std::int16_t waypointCount = 0;

    // The file's words: the grid alone, or the complete track.
    std::vector<std::int16_t> words(bool complete) const;
};

struct ModelCase {
    model::Program program = model::Program::duorace;
    model::Demo demo;
    model::Files files;  // written into the run directory beside the pictures
    std::string note;    // what kind of case it is, for the failure message
};

enum class RaceKind {
    shortRace,     // 200 to 2,000 passes
    delayWrap,     // no player, Speed 0, long enough for car 1's delay to fall past -32768
    longestDelay,  // one player, Speed 32767: the first turns come at pass 32,768
};

// One case drawn from gen.
ModelCase makeModelCase(std::mt19937& gen, RaceKind kind);

// A grid-only file of 19,602 bytes or a complete track of 19,860, from words in file order.
std::vector<std::uint8_t> trackBytes(const std::vector<std::int16_t>& words);
