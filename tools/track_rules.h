// SPDX-License-Identifier: GPL-3.0-or-later
// What makes a track fit to ship, for the track checker and for the editor in the page (which
// compiles this file too, so both judge a track by one set of rules).
//   1. Every value is one that both programs accept, every view car start and waypoint lies
//      within 11..89, start cells, checkpoints and waypoints stand on passable cells.
//   2. Computer cars race it headless with no player at Speed 0 in each program; every racing
//      car must complete minLaps laps and never stand on one cell for more than maxStandStill
//      passes.
#pragma once
#include <string>
#include <vector>

#include "core/world.h"

inline constexpr int maxStandStill = 500;
inline constexpr int minLaps = 2;
inline constexpr int checkPasses = 20000;

// A program the check races in: its views (view cars, grid rows shown above a car) and the cars
// that race in it with no player.
struct CheckProgram {
    const char* name;
    int viewCars;
    int rowsAbove;
    std::vector<int> racing;
};
const std::vector<CheckProgram>& checkPrograms();

// The lines of the value check, one a program ("values for duorace: fine") and one a fault of
// the author's rules ("start cell 1 at 40,50 is a blocking cell"); ok turns false on a fault.
std::vector<std::string> valueReport(const Track& track, bool& ok);

struct CarRun {
    int laps = 0;
    int longestStand = 0;
    int standFrom = 0;  // the pass at which the longest stand-still began
};

// The demo the check replays: no player, no arrows, this track, Speed 0, summer, Esc after
// passes passes.
std::string checkDemo(const std::string& trackName, int passes);
// Empty when the program raced on the track, else why not (its log says it refused the track).
std::string refusal(const std::string& program, const std::string& log);
// Reads a check race's trace: each car's laps and longest stand-still. False with error when a
// line cannot be read or fewer than passes passes were traced.
bool readCheckTrace(const std::string& program, const std::string& trace, int passes, CarRun runs[5],
                    std::string& error);
// The line of one car's result ("car 1:  84 laps, ..."); ok turns false when the car fails.
std::string carLine(int car, const CarRun& run, bool& ok);
