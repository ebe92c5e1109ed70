// SPDX-License-Identifier: GPL-3.0-or-later
// The computer driver: aims a car at its next waypoint and detours around blocked cells.
#pragma once

#include <cstdint>

struct Car;
struct World;

// Sets the heading for the next move and the nextWaypoint of the car, one of the world's;
// never moves it. Its coin flips draw from seed, the race's random sequence. Called by
// the race loop once a pass for cars 3 and 4 and for cars 1 and 2 when no player drives them.
void steerComputerCar(World& world, Car& car, std::uint32_t& seed);
