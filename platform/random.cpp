// SPDX-License-Identifier: GPL-3.0-or-later
// The generator: randSeed = randSeed * 134775813 + 1, result = (randSeed * n) >> 32.
#include "platform/random.h"

#include <chrono>

// Steps a 32-bit seed, wrapping on overflow, and scales it to a range; randomize reseeds the
// program's sequence from the queued seeds while they last, then from the clock, and logs each
// seed for a replay.
std::uint32_t randSeed = 0;

namespace {
std::vector<std::uint32_t> scriptedSeeds;
std::size_t nextSeed = 0;
bool scripted = false;
std::vector<std::uint32_t> used;
}  // namespace

void randomize() {
    if (scripted && nextSeed < scriptedSeeds.size()) {
        randSeed = scriptedSeeds[nextSeed++];
    } else {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        randSeed = static_cast<std::uint32_t>(micros ^ (micros >> 32));
    }
    used.push_back(randSeed);
}

int randomBelow(std::uint32_t& seed, int n) {
    seed = seed * 134775813u + 1u;
    // The seed has stepped by now, so a call with n <= 0 still uses up a draw.
    if (n <= 0) return 0;
    // The high half of the product stays below n: seed 0x80000000 with n = 6 gives 3.
    return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(n)) >> 32);
}

int randomBelow(int n) { return randomBelow(randSeed, n); }

void randomUseSeeds(std::vector<std::uint32_t> seeds) {
    scripted = true;
    scriptedSeeds = std::move(seeds);
    nextSeed = 0;
}

const std::vector<std::uint32_t>& randomSeedsUsed() { return used; }

void resetRandom() {
    randSeed = 0;
    scriptedSeeds.clear();
    nextSeed = 0;
    scripted = false;
    used.clear();
}
