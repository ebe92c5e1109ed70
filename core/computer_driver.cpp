// SPDX-License-Identifier: GPL-3.0-or-later
// The computer driver. Headings are 0 north, clockwise, 7 north-west.
#include "core/computer_driver.h"

#include "core/cell_moves.h"
#include "core/world.h"
#include "platform/random.h"

namespace {

constexpr int maxAdvancesPerCall = 50;

int coinFlip(std::uint32_t& seed, int first, int second) { return randomBelow(seed, 2) == 0 ? first : second; }

// Aim heading from the bands of dx = car - waypoint and dy; 8 when a difference lies outside
// -100..100 (a waypoint off the grid).
int aimHeading(int dx, int dy) {
    auto band = [](int d) {
        return d >= -100 && d <= -2 ? 0 : (d >= -1 && d <= 1 ? 1 : (d >= 2 && d <= 100 ? 2 : -1));
    };
    const int bx = band(dx);
    const int by = band(dy);
    if (bx < 0 || by < 0) return 8;
    constexpr int table[3][3] = {{3, 2, 1}, {4, 8, 0}, {5, 6, 7}};
    return table[bx][by];
}

// First detour phase: guided by where the waypoint lies. West falls back to 5 or 3 (not 5 or
// 7) when the waypoint is level with the car: every race ever recorded was driven with this
// table, so its one lopsided entry stays as it is.
int guidedDetour(int heading, const Car& car, const Cell& w, std::uint32_t& seed) {
    switch (heading) {
        case 0: return w.x > car.x ? 1 : (w.x < car.x ? 7 : coinFlip(seed, 1, 7));
        case 1: return coinFlip(seed, 0, 2);
        case 2: return w.y > car.y ? 3 : (w.y < car.y ? 1 : coinFlip(seed, 1, 3));
        case 3: return coinFlip(seed, 2, 4);
        case 4: return w.x > car.x ? 3 : (w.x < car.x ? 5 : coinFlip(seed, 5, 3));
        case 5: return coinFlip(seed, 4, 6);
        case 6: return w.y > car.y ? 5 : (w.y < car.y ? 7 : coinFlip(seed, 5, 3));
        case 7: return coinFlip(seed, 0, 6);
        default: return heading;
    }
}

// Second detour phase: a coin flip between the neighbours, except west, which again turns to
// 5 or 3, the same lopsided entry.
int randomDetour(int heading, std::uint32_t& seed) {
    switch (heading) {
        case 0: return coinFlip(seed, 1, 7);
        case 1: return coinFlip(seed, 0, 2);
        case 2: return coinFlip(seed, 1, 3);
        case 3: return coinFlip(seed, 2, 4);
        case 4: return coinFlip(seed, 5, 3);
        case 5: return coinFlip(seed, 4, 6);
        case 6: return coinFlip(seed, 5, 3);
        case 7: return coinFlip(seed, 0, 6);
        default: return heading;
    }
}

}  // namespace

void steerComputerCar(World& world, Car& car, std::uint32_t& seed) {
    const int n = routeLength(world.track);
    int aim = 8;
    int advances = 0;
    for (;;) {
        const Cell& w = world.track.waypoints[car.nextWaypoint];
        const int dx = wrap16(car.x - w.x);
        const int dy = wrap16(car.y - w.y);
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
            if (advances == maxAdvancesPerCall) {
                aim = car.heading;
                break;
            }
            ++advances;
            car.nextWaypoint = wrap16(car.nextWaypoint + 1);
            if (car.nextWaypoint > n) car.nextWaypoint = 1;
            continue;
        }
        aim = aimHeading(dx, dy);
        break;
    }
    // On reaching the route's length the index goes back to 1 only after the aim: the car is
    // aimed at the last waypoint for this one pass, then at waypoint 1.
    if (car.nextWaypoint >= n) car.nextWaypoint = 1;
    car.heading = wrap16(aim);

    const Cell& w = world.track.waypoints[car.nextWaypoint];
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (probeMove(world, car.x, car.y, car.heading)) car.heading = wrap16(guidedDetour(car.heading, car, w, seed));
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (probeMove(world, car.x, car.y, car.heading)) car.heading = wrap16(randomDetour(car.heading, seed));
    }
    if (car.heading > 7) car.heading = 0;
}
