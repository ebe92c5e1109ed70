// SPDX-License-Identifier: GPL-3.0-or-later
// The lap rules: a car that has stood on a checkpoint counts a lap on any start cell; and the
// terrain rule, which the race works out and drops.
#pragma once
#include <cstdint>

struct Car;
struct Track;

// Sets checkpointSeen when the car stands on one of the track's checkpoints. Called in every
// turn, after the move.
void checkpointTest(const Track& track, Car& car);
// Counts a lap when the car, having seen a checkpoint, stands on a start cell: one for each
// start cell it stands on. True when a lap was counted. Called in every turn, after
// checkpointTest.
bool lapTest(const Track& track, Car& car);
// The terrain rule: how far the tile under the car would raise its delay (mud, sand, grass,
// water). The pass works it out and drops it, so terrain never slows a car.
std::int16_t terrainDrag(const Track& track, const Car& car);
