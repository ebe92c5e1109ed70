// SPDX-License-Identifier: GPL-3.0-or-later
// The computer move. Its border limits keep a car in columns 8 to 90 and rows 5 to 90; the
// limits across the direction of travel are meant (east needs y > 5, south x < 90, west
// y < 90), and north-west alone needs y > 8.
#include "core/cell_moves.h"

#include "core/world.h"

bool cellOccupied(const World& world, int x, int y) {
    for (int k = 1; k <= 4; ++k) {
        if (world.cars[k].x == x && world.cars[k].y == y) return true;
    }
    return false;
}

namespace {

// The current cell must lie strictly inside these bounds for a move in each heading.
struct Limits {
    int xAbove, xBelow, yAbove, yBelow;
};

constexpr int none = -100000;
constexpr int noneAbove = 100000;

constexpr Limits limits[8] = {
    {none, noneAbove, 5, noneAbove},  // north: y > 5
    {none, 90, 5, noneAbove},         // north-east: y > 5, x < 90
    {none, 90, 5, noneAbove},         // east: y > 5, x < 90
    {none, 90, none, 90},             // south-east: y < 90, x < 90
    {none, 90, none, 90},             // south: y < 90, x < 90
    {8, noneAbove, none, 90},         // south-west: y < 90, x > 8
    {8, noneAbove, none, 90},         // west: y < 90, x > 8
    {8, noneAbove, 8, noneAbove},     // north-west: y > 8, x > 8
};

}  // namespace

// Every refusal gives the same answer, so the cheap tests come first; the grid is read only
// when the border limits allow the move and the target lies inside it.
bool probeMove(const World& world, std::int16_t x, std::int16_t y, std::int16_t heading) {
    if (heading < 0 || heading > 7) return true;
    const Limits& l = limits[heading];
    if (x <= l.xAbove || x >= l.xBelow || y <= l.yAbove || y >= l.yBelow) return true;
    const Step s = headingSteps[heading];
    const int tx = x + s.dx;
    const int ty = y + s.dy;
    // A cell outside the grid (a parked car's neighbour) counts as blocked and is never read.
    if (!insideGrid(tx, ty)) return true;
    if (!isPassable(world.track.grid[tx][ty])) return true;
    return cellOccupied(world, tx, ty);
}

void moveComputerCar(World& world, Car& car) {
    if (probeMove(world, car.x, car.y, car.heading)) return;
    const Step s = headingStep(car.heading);
    car.x = wrap16(car.x + s.dx);
    car.y = wrap16(car.y + s.dy);
}

bool playerMoveRefused(const World& world, std::int16_t x, std::int16_t y, std::int16_t heading) {
    if (heading < 0 || heading > 7) return true;
    const Step s = headingStep(heading);
    const int tx = x + s.dx;
    const int ty = y + s.dy;
    if (cellOccupied(world, tx, ty)) return true;
    if (s.dy < 0 && y < playerBorder.low) return true;
    if (s.dy > 0 && y > playerBorder.high) return true;
    if (s.dx > 0 && x > playerBorder.high) return true;
    if (s.dx < 0 && x < playerBorder.low) return true;
    if (!insideGrid(tx, ty)) return true;
    return !isPassable(world.track.grid[tx][ty]);
}

bool movePlayerCar(World& world, Car& car) {
    if (playerMoveRefused(world, car.x, car.y, car.heading)) return false;
    const Step s = headingStep(car.heading);
    car.x = wrap16(car.x + s.dx);
    car.y = wrap16(car.y + s.dy);
    return true;
}
