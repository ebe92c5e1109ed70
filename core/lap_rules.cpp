// SPDX-License-Identifier: GPL-3.0-or-later
// The lap rules over a track's checkpoints, start cells and tiles.
#include "core/lap_rules.h"

#include "core/world.h"

// Works on the cell a car stands on: checkpointTest arms checkpointSeen, lapTest spends it on a
// start cell to count a lap, and terrainDrag computes a delay without storing it.
void checkpointTest(const Track& track, Car& car) {
    for (int i = 1; i <= 8; ++i)
        if (track.checkpoints[i].x == car.x && track.checkpoints[i].y == car.y) car.checkpointSeen = true;
}

bool lapTest(const Track& track, Car& car) {
    bool counted = false;
    for (int i = 1; i <= 4; ++i) {
        if (track.startCells[i].x == car.x && track.startCells[i].y == car.y && car.checkpointSeen) {
            // Cleared inside the loop, so two start cells on the same square count one lap.
            car.checkpointSeen = false;
            car.laps = wrap16(car.laps + 1);
            counted = true;
        }
    }
    return counted;
}

std::int16_t terrainDrag(const Track& track, const Car& car) {
    if (!insideGrid(car.x, car.y)) return car.delay;
    // Limits are tested before adding: on tile 2 a delay of 3 becomes 5, while 4 stays 4.
    int d = car.delay;
    switch (track.grid[car.x][car.y]) {
        case 3:
            if (d < 1) d += 1;
            break;
        case 2:
            if (d < 4) d += 2;
            break;
        case 1:
            if (d < 9) d += 3;
            break;
        case 4:
            if (d < 16) d += 5;
            break;
        default: break;
    }
    return wrap16(d);
}
