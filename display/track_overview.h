// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of a whole track: every cell drawn from its tile picture, the start cells
// chequered, the checkpoints yellow and the waypoint route as a numbered line. The track
// checker writes it as a PNG for the track's author; the race shows it before the start.
#pragma once
#include <cstdint>
#include <vector>

#include "core/world.h"

constexpr int overviewCellPixels = 8;
constexpr int overviewSide = gridSize * overviewCellPixels;  // 792

// The tile pictures the overview samples: for each code, 40 x 40 colours in reading order
// (pixels[row * 40 + column]), or nothing when the code has no picture that could be read.
struct OverviewTiles {
    std::vector<std::uint8_t> pixels[16];
};

// The overview, overviewSide x overviewSide colours in reading order. A code without a
// picture gets a flat colour of its kind; a code the game has no picture for is magenta.
std::vector<std::uint8_t> drawTrackOverview(const Track& track, const OverviewTiles& tiles);
