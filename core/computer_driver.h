// SPDX-License-Identifier: GPL-3.0-or-later
// The computer driver: aims a car at its next waypoint and detours around blocked cells.
#pragma once

struct Car;

// Sets the car's heading for its next move and its nextWaypoint; never moves the car.
// Called by the race loop once a pass for cars 3 and 4 and for cars 1 and 2 when no player
// drives them.
void steerComputerCar(Car& car);
