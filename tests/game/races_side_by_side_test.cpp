// SPDX-License-Identifier: GPL-3.0-or-later
// Two races, each of its own records, stepped in turns: each gives pass for pass the trace it
// gives alone. One of them is the program's race: a rule that read the program's world or its
// random sequence instead of the race it was handed would mix the two.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/world.h"
#include "editions/split.h"
#include "game/race_loop.h"
#include "platform/random.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"

namespace {

// The records of one race, as the set-up left the program's race.
struct HeldRace {
    World world;
    RaceLoop loop;
    std::uint32_t seed;
    Race race() { return {world, loop, seed, false}; }
};

std::unique_ptr<HeldRace> holdProgramRace() {
    auto held = std::make_unique<HeldRace>();
    held->world = world;
    held->loop = raceLoop;
    held->loop.trace = nullptr;
    held->seed = randSeed;
    return held;
}

constexpr int passes = 600;

std::vector<std::string> raceAlone(const HeldRace& start) {
    auto held = std::make_unique<HeldRace>(start);
    std::vector<std::string> lines;
    for (int i = 0; i < passes; ++i) {
        const Race race = held->race();
        EXPECT_TRUE(runPass(race));
        lines.push_back(fixture::traceLine(race));
    }
    return lines;
}

TEST(RacesSideBySide, EachRacesAsItWouldAlone) {
    TempDir dir;
    writeRingTrack("t.ort");
    writeTrack("zakl.ort", uniformTrack(0));
    writeFixtureTiles('o');
    writeFixtureCars();
    // Computer cars on the ring of trees, where they detour on coin flips: one race at Speed 1
    // on its own seeds, held aside; the other, the program's own race, at Speed 0 on others.
    fixture::setUpHeadlessRace(splitEdition, {"0", "n", "t", "1", "o"}, {42u, 4242u});
    const auto held = holdProgramRace();
    fixture::setUpHeadlessRace(splitEdition, {"0", "n", "t", "0", "o"}, {1234u, 5678u});
    const auto program = holdProgramRace();

    // Alone, each from a copy of its records; the program's race stays as the set-up left it.
    const std::vector<std::string> programAlone = raceAlone(*program);
    const std::vector<std::string> heldAlone = raceAlone(*held);
    ASSERT_NE(programAlone, heldAlone);

    // In turns: the program's race on the program-wide records, the other on its own.
    const Race ours = programRace();
    auto other = std::make_unique<HeldRace>(*held);
    for (int i = 0; i < passes; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        ASSERT_TRUE(runPass(ours));
        ASSERT_TRUE(runPass(other->race()));
        ASSERT_EQ(fixture::traceLine(ours), programAlone[i]);
        ASSERT_EQ(fixture::traceLine(other->race()), heldAlone[i]);
    }
}

}  // namespace
