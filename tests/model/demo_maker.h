// Random demos and tracks for comparing the real programs with the race model: answers with
// rejected ones in front, speeds, small tracks with odd waypoint counts, and busy key lines.
#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "tests/model/race_model.h"

struct ModelCase {
    model::Program program = model::Program::duorace;
    model::Demo demo;
    model::Files files;  // written into the run directory beside the pictures
    std::string note;    // what kind of case it is, for the failure message
};

// One case drawn from gen. long races (the delay wrap below -32768) only when allowLong.
ModelCase makeModelCase(std::mt19937& gen, bool allowLong);

// A grid-only file of 19,602 bytes or a complete track of 19,860, from words in file order.
std::vector<std::uint8_t> trackBytes(const std::vector<std::int16_t>& words);
