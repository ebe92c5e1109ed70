// SPDX-License-Identifier: GPL-3.0-or-later
// The world of one race: the track (grid, start cells, checkpoints, waypoints) and the four
// cars. The rules take the world they read and change; the program's own race is the one
// program-wide instance, which resetWorld rebuilds to all zeros.
#pragma once
#include <cstdint>

using TileCode = std::int16_t;

constexpr int gridSize = 99;

struct Car {
    std::int16_t tick;
    std::int16_t x;
    std::int16_t y;
    std::int16_t prevX;
    std::int16_t prevY;
    std::int16_t heading;
    std::int16_t spriteHeading;
    std::int16_t delay;
    bool checkpointSeen;
    std::int16_t laps;
    bool human;
    std::int16_t nextWaypoint;
};

// A cell of the grid: a checkpoint, a waypoint.
struct Cell {
    std::int16_t x, y;
};

// A cell and a heading: where a car starts.
struct Place {
    std::int16_t x, y, heading;
};

// Everything a track file holds.
struct Track {
    // Indexed [x][y] from 1; row and column 0 are never part of the grid.
    TileCode grid[gridSize + 1][gridSize + 1];
    Place startCells[5];  // 1..4; a lap counts on any of them
    Cell checkpoints[9];  // 1..8; (0, 0) is unused
    Cell waypoints[51];   // 1..50; the computer cars' route
    std::int16_t waypointCount;
};

// How many waypoints the computer cars' route has: the track's waypoint count when it lies in
// 2..50, else all fifty. A count outside 2..50 (the default track's 0 among them) names no
// route through the fifty stored waypoints.
int routeLength(const Track& track);

struct World {
    Track track;
    Car cars[5];  // 1..4
};

// The program's race, filled by the set-up; a ghost, a test or a benchmark may hold others.
extern World world;

void resetWorld();

inline bool isPassable(TileCode code) { return code < 10; }

struct Step {
    int dx, dy;
};

inline constexpr Step headingSteps[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Defined for headings 0 to 7: 0 north, clockwise in steps of 45 degrees.
constexpr Step headingStep(int heading) { return headingSteps[heading]; }

inline bool insideGrid(int x, int y) { return x >= 1 && x <= gridSize && y >= 1 && y <= gridSize; }

// The race counts in 16-bit integers that wrap around; every counter goes through this.
constexpr std::int16_t wrap16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }
