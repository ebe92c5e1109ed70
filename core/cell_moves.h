// SPDX-License-Identifier: GPL-3.0-or-later
// The move rule of computer-moved cars: occupancy, border limits, passability.
#pragma once
#include <cstdint>

struct Car;
struct World;

// The player move's border: a view car steps towards an edge only from a cell within 11..89
// on that axis, so it stays within 10..90 and its view never reaches past the grid. The track
// checker holds start cells and waypoints to the same band.
struct PlayerBorder {
    int low, high;
};
constexpr PlayerBorder playerBorder{11, 89};
constexpr bool withinPlayerBorder(int v) { return v >= playerBorder.low && v <= playerBorder.high; }

// True when the move from (x, y) in heading would be refused in this world; changes nothing.
bool probeMove(const World& world, std::int16_t x, std::int16_t y, std::int16_t heading);
// Moves the car, one of the world's, one cell in its heading when the rule allows it; a
// refused move changes nothing. Called by the race loop for cars 3 and 4.
void moveComputerCar(World& world, Car& car);
// The player move's tests (cars 1 and 2, whoever steers them): occupancy, passability and
// the player border. True when the move from (x, y) in heading would be refused.
bool playerMoveRefused(const World& world, std::int16_t x, std::int16_t y, std::int16_t heading);
// The player move of a view car, one of the world's: one cell in its heading unless
// playerMoveRefused. True when the car moved (its view then scrolls).
bool movePlayerCar(World& world, Car& car);
// True when a car of the world (any of the four) stands on (x, y).
bool cellOccupied(const World& world, int x, int y);
