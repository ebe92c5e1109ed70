// SPDX-License-Identifier: GPL-3.0-or-later
// The lap rules on a track of their own: checkpoints seen anywhere, a lap on any start cell
// once a checkpoint was seen, at most one lap a test, and laps that wrap.
#include "core/lap_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/world.h"

namespace {

TEST(LapRules, AtMostOneLapPerTestAndCheckpointsAnywhere) {
    const auto owned = std::make_unique<Track>();
    Track& track = *owned;
    Car car{};
    car.x = 40;
    car.y = 41;
    for (int i = 1; i <= 4; ++i) track.startCells[i] = {40, 41, 0};
    EXPECT_FALSE(lapTest(track, car));
    EXPECT_EQ(car.laps, 0) << "no checkpoint seen";
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(::testing::Message() << "checkpoint " << i);
        for (Cell& c : track.checkpoints) c = {0, 0};
        car.checkpointSeen = false;
        track.checkpoints[i] = {40, 41};
        checkpointTest(track, car);
        EXPECT_TRUE(car.checkpointSeen);
        track.checkpoints[i] = {41, 40};
        car.checkpointSeen = false;
        checkpointTest(track, car);
        EXPECT_FALSE(car.checkpointSeen) << "x and y both count";
    }
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "start cell " << i);
        for (Place& s : track.startCells) s = {0, 0, 0};
        track.startCells[i] = {40, 41, 3};
        car.checkpointSeen = true;
        car.laps = 5;
        EXPECT_TRUE(lapTest(track, car));
        EXPECT_EQ(car.laps, 6);
        EXPECT_FALSE(car.checkpointSeen);
        EXPECT_FALSE(lapTest(track, car)) << "the checkpoint is seen again before the next lap";
    }
    for (Place& s : track.startCells) s = {40, 41, 0};
    car.checkpointSeen = true;
    car.laps = 32767;
    EXPECT_TRUE(lapTest(track, car));
    EXPECT_EQ(car.laps, -32768) << "four start cells on one cell count one lap, and laps wrap";
}

}  // namespace
