// SPDX-License-Identifier: GPL-3.0-or-later
// The random generator of the race: a 32-bit linear congruential sequence, seeded from the
// clock by randomize or, in a replay, from the demo's seeds.
#pragma once
#include <cstdint>
#include <vector>

extern std::uint32_t randSeed;

void randomize();
// A whole number from 0 to n - 1 (0 when n is 0).
int randomBelow(int n);

// Replay: the seeds randomize gives, in order.
void randomUseSeeds(std::vector<std::uint32_t> seeds);
// Every seed randomize set so far (for a recording).
const std::vector<std::uint32_t>& randomSeedsUsed();
void resetRandom();
