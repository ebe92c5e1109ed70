// SPDX-License-Identifier: GPL-3.0-or-later
// The random generator of the race: a 32-bit linear congruential sequence, seeded from the
// clock by randomize or, in a replay, from the demo's seeds.
#pragma once
#include <cstdint>
#include <vector>

// The program's sequence: the one the set-up and the program's race draw from.
extern std::uint32_t randSeed;

void randomize();
// A whole number from 0 to n - 1 (0 when n is 0), the next of the program's sequence.
int randomBelow(int n);
// The same generator over a sequence of the caller's own: a race that is not the program's
// draws from its own seed, and so races as it would alone.
int randomBelow(std::uint32_t& seed, int n);

// Replay: the seeds randomize gives, in order.
void randomUseSeeds(std::vector<std::uint32_t> seeds);
// Every seed randomize set so far (for a recording).
const std::vector<std::uint32_t>& randomSeedsUsed();
void resetRandom();
