// SPDX-License-Identifier: GPL-3.0-or-later
// Lap times in race time. The race has no clock of its own, so its time is counted from what it
// does: 1 ms for every pass and 6 ms for every car turn. A time is then the same on every
// machine, in the page and in a replay, and anyone can check it from a trace.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One lap counted: the pass in which the car completed it and the race time at that pass's end.
struct LapTime {
    int car;
    int lap;  // the car's laps after it
    std::int64_t pass;
    std::int64_t ms;
};

// The lap times of one race (its RaceLoop holds them).
struct LapTimes {
    std::int64_t turns;         // car turns taken so far in the race
    std::vector<LapTime> laps;  // in the order they were counted
};

struct World;

constexpr std::int64_t msPerPass = 1;
constexpr std::int64_t msPerTurn = 6;

// Empty, with room made for the laps of a long race, so that no pass allocates.
void resetLapTimes(LapTimes& t);
// The race loop calls it at the end of every pass with the turns of the pass and each car's
// laps before it (cars 1..4): it adds the laps counted in the pass.
void noteLapTimes(LapTimes& t, const World& world, std::int64_t pass, int turnsThisPass,
                  const std::int16_t lapsBefore[5]);
// The race time at the end of pass, the turns noted so far counted.
std::int64_t raceTimeMs(const LapTimes& t, std::int64_t pass);
// "mm:ss.mmm" (minutes grow past 99 when they must).
std::string formatRaceTime(std::int64_t ms);
// How long each lap of car k took, in order (the first from the start of the race).
std::vector<std::int64_t> lapDurations(const LapTimes& t, int car);
// The shortest of them, or -1 when the car completed no lap.
std::int64_t bestLap(const LapTimes& t, int car);
// The race time when car k completed its lap-th lap, or -1.
std::int64_t lapEndMs(const LapTimes& t, int car, int lap);
// The lines of a --times file: "CAR LAP PASS MS", one a lap, in the order counted.
std::string lapTimesFileText(const LapTimes& t);
// "last 0:12.345 best 0:11.002" for car k, or empty before its first lap.
std::string lastAndBestText(const LapTimes& t, int car);
// The lines the text screen shows after the results for the racing cars given: each car's
// laps (as many of the last ones as fit in a line of width columns) and its best.
std::vector<std::string> lapTimesScreenLines(const LapTimes& t, const std::vector<int>& cars, int width);
