// SPDX-License-Identifier: GPL-3.0-or-later
// The program's world.
#include "core/world.h"

World world;

void resetWorld() { world = World{}; }

int routeLength(const Track& track) {
    const int count = track.waypointCount;
    return count >= 2 && count <= 50 ? count : 50;
}
