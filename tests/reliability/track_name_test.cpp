// SPDX-License-Identifier: GPL-3.0-or-later
// Track names that no file can have: the named-track read skips them silently, as a name
// that cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "core/track_files.h"
#include "core/world.h"
#include "editions/split.h"
#include "support/fixtures.h"

namespace {

TEST(TrackName, ANulInTheNameOpensNoOtherFile) {
    TempDir dir;
    resetForEdition(splitEdition);
    // A good track under the name before the NUL, without ".ort": cutting the name at the NUL
    // would open it.
    Track track = uniformTrack(0);
    for (int k = 1; k <= 4; ++k) track.startCells[k] = {static_cast<std::int16_t>(20 + k), 30, 0};
    for (int i = 1; i <= 50; ++i) track.waypoints[i] = {50, 50};
    writeTrack("zakl", track);
    writeTrack("zakl.ort", track);
    for (int k = 1; k <= 4; ++k) world.cars[k].x = 54;
    const bool takes[5] = {false, true, true, true, true};
    readNamedTrack(world, std::string("zakl\0.ort", 9), takes, 2, 3);
    readNamedTrack(world, std::string("zakl\0", 5), takes, 2, 3);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(world.cars[k].x, 54) << "car " << k;
    EXPECT_EQ(world.track.startCells[1].x, 0);
}

}  // namespace
