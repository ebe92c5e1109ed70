// SPDX-License-Identifier: GPL-3.0-or-later
// Lap times as the race shows them: mm:ss.mmm, each lap from the end of the one before, the
// text screen's line a car cut to its width from the front, and the standing's last and best
// lap of the player cars only.
#include "game/lap_times.h"

#include <gtest/gtest.h>

#include "core/world.h"
#include "editions/split.h"
#include "game/game_flow.h"
#include "game/race_loop.h"

TEST(LapTimeText, RaceTimeIsMinutesSecondsAndMilliseconds) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{0, "00:00.000"},      {7, "00:00.007"},        {61001, "01:01.001"},
                 {599999, "09:59.999"}, {6000000, "100:00.000"}, {-5, "00:00.000"}};
    for (const auto& c : cases) EXPECT_EQ(formatRaceTime(c.ms), c.text) << c.ms;
}

TEST(LapTimeText, EachLapFromTheLastAndTheScreenLineKeepsTheLatest) {
    LapTimes t{};
    // Car 3: laps ending at 1000, 2500 and 3400 ms; car 1: one lap at 1800.
    t.laps = {{3, 1, 100, 1000}, {1, 1, 150, 1800}, {3, 2, 200, 2500}, {3, 3, 300, 3400}};
    EXPECT_EQ(lapDurations(t, 3), (std::vector<std::int64_t>{1000, 1500, 900}));
    EXPECT_EQ(bestLap(t, 3), 900);
    EXPECT_EQ(bestLap(t, 2), -1);
    EXPECT_EQ(lapEndMs(t, 3, 2), 2500);
    EXPECT_EQ(lapEndMs(t, 3, 4), -1);
    EXPECT_EQ(lapTimesFileText(t), "3 1 100 1000\n1 1 150 1800\n3 2 200 2500\n3 3 300 3400\n");
    EXPECT_EQ(lapTimesScreenLines(t, {1, 2, 3}, 79),
              (std::vector<std::string>{" Car 1  best 00:01.800  laps 00:01.800",
                                        " Car 3  best 00:00.900  laps 00:01.000 00:01.500 00:00.900"}));
    // Too narrow for all three: the earliest go, "..." says so.
    EXPECT_EQ(lapTimesScreenLines(t, {3}, 52),
              (std::vector<std::string>{" Car 3  best 00:00.900  laps ... 00:01.500 00:00.900"}));
}

TEST(LapTimeText, TheStandingAddsThePlayerCarsLastAndBestLap) {
    resetProgram(splitEdition);
    world.cars[1].human = true;
    world.cars[1].laps = 2;
    world.cars[3].laps = 1;
    raceLoop.times.laps = {{1, 1, 100, 1000}, {3, 1, 120, 1100}, {1, 2, 200, 1900}};
    EXPECT_EQ(standingText(world, raceLoop),
              "duorace \u2014 1: 2 laps  2: 0  3: 1  4: 0   1: last 00:00.900 best 00:00.900");
    // In a time trial the cars left out are not in it, the lone computer car's times are.
    world.cars[1].human = false;
    leaveOnlyPlayerCars(world, raceLoop, 0);
    EXPECT_EQ(standingText(world, raceLoop), "duorace \u2014 1: 2 laps   1: last 00:00.900 best 00:00.900");
}
