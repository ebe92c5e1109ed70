// SPDX-License-Identifier: GPL-3.0-or-later
// The race: pass after pass until a pass in which the last key read was Esc.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/lap_times.h"

struct World;

// The loop's own counters of one race.
struct RaceLoop {
    std::uint8_t lastKey;
    std::int64_t pass;  // passes run so far
    int turnsThisPass;
    std::FILE* trace;      // one line after every pass, when tracing
    bool standingChanged;  // a lap counted in this pass
    // The race ends after the pass in which a racing car completes this many laps; 0: only
    // Esc ends it, as it always did.
    std::int16_t lapsToWin;
    std::int64_t lastLapPass[5];  // the pass in which each car completed its last lap
    // A time trial: the player cars (car 1 alone with no players) race alone; the others are
    // parked off the grid, take no turn and are never steered.
    bool timeTrial;
    bool absent[5];
    LapTimes times;
};

// The program's race's counters.
extern RaceLoop raceLoop;

void resetRaceLoop();

// What the program's races run around every pass: begin after the pass is counted and before
// it reads its keys, end with the car turns it took. The race's own keep the keys and the time
// of the race; a program extension wraps them (network lockstep exchanges the players' keys of
// the pass in begin, after the race's own begin has put this side's there).
struct PassHooks {
    void (*begin)(std::int64_t pass) = nullptr;
    void (*end)(int turns) = nullptr;
};
// Headless: the key source's keys of the pass (a replay's) go into the buffer, and the keys
// read from then on are read in this pass (keyboardBeginPass); unpaced.
extern const PassHooks headlessPasses;
// In a window or a page: as headless, then the window's events since the pass before, so a key
// pressed while the race slept is this pass's; after the pass the pace (platform/pace.h), which
// presents, pumps, delivers and sleeps.
extern const PassHooks windowPasses;
// The hooks every pass runs; the headless ones until a program installs others.
void installPassHooks(const PassHooks& hooks);
const PassHooks& installedPassHooks();
// Back to the headless hooks (a fresh process's); a next race in the same run keeps them.
void resetPassHooks();

// One race as its passes run it: the world they change, the loop's counters, the random
// sequence its computer driver draws from and whether its cars carry their heading arrows.
// Two races, each of its own records, run side by side as each would alone (the screen, the
// keyboard and the backend they share are the machine's). The program's race is programRace.
struct Race {
    World& world;
    RaceLoop& loop;
    std::uint32_t& randomSeed;
    bool showArrow;
};

// The program's race: the program-wide world, loop and random sequence, its arrows as the
// dialogue's answer asked.
Race programRace();
// The program's race, to its end.
void runRace();
// One pass of the race; returns false when it was the last (Esc read, or a car completed
// lapsToWin laps).
bool runPass(const Race& race);
// The keys typed since the last pass: the last one read steers car 1 or car 2 of the race.
void readSteeringKeys(const Race& race);
// The racing cars from first place to last: more laps first, then the earlier last lap, then
// the lower car number.
std::vector<int> racePlaces(const World& world, const RaceLoop& loop);
// Whether car k takes part in the race: one of the edition's racing cars, and not left out of
// a time trial.
bool carRaces(const RaceLoop& loop, int k);
// The racing cars in pass order.
std::vector<int> racingCars(const RaceLoop& loop);
// Makes the set-up's race a time trial: every car but the player cars is taken off the track.
// The set-up calls it after the cars are placed and before the first drawing.
void leaveOnlyPlayerCars(World& world, RaceLoop& loop, int playerCount);
// A car completed lapsToWin laps (never with lapsToWin 0).
bool raceWon(const World& world, const RaceLoop& loop);
// "duorace \u2014 1: 2 laps  2: 1  3: 3  4: 0": the laps of the cars that race, then the last and
// best lap of each player car that has one ("   1: last 00:12.345 best 00:11.002").
std::string standingText(const World& world, const RaceLoop& loop);
// Writes the trace line of the world after pass.
void writeTraceLine(std::FILE* out, const World& world, std::int64_t pass);
