// SPDX-License-Identifier: GPL-3.0-or-later
// The computer driver: aims a car at its next waypoint and detours around blocked cells.
#pragma once

struct Car;

// Sets the car's heading for its next move and its nextWaypoint; never moves the car.
// Called by the race loop once a pass for cars 3 and 4 and for cars 1 and 2 when no player
// drives them.
void steerComputerCar(Car& car);

// The waypoint index wraps to 1 after this many waypoints: waypointCount when it lies in
// 2..50, else 50 (the default track alone leaves the count at 0).
int routeLength();
