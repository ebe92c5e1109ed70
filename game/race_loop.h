// SPDX-License-Identifier: GPL-3.0-or-later
// The race: pass after pass until a pass in which the last key read was Esc.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Car;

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
};

extern RaceLoop raceLoop;

void resetRaceLoop();
void runRace();
// One pass of the loop; returns false when it was the last (Esc read, or a car completed
// lapsToWin laps).
bool runPass();
void readSteeringKeys();
// The terrain rule: how far the tile under the car would raise its delay (mud, sand, grass,
// water). The pass works it out and drops it, so terrain never slows a car.
std::int16_t terrainDrag(const Car& car);
void checkpointTest(Car& car);
void lapTest(Car& car);
// The racing cars from first place to last: more laps first, then the earlier last lap, then
// the lower car number.
std::vector<int> racePlaces();
// A car completed lapsToWin laps (never with lapsToWin 0).
bool raceWon();
// "duorace \u2014 1: 2 laps  2: 1  3: 3  4: 0": the laps of the cars that race.
std::string standingText();
// Writes the trace line of the pass just run.
void writeTraceLine(std::FILE* out);
