// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of a whole track for its author: every cell drawn from its tile picture, the
// finish line chequered, the checkpoints yellow and the waypoint route as a numbered line.
#pragma once
#include <string>

#include "core/world.h"

// Draws the track 8 pixels a cell (792 x 792). The tiles come from the summer pictures in
// pictureDir ("sroad.ksp", ...) where they can be read, else each code gets a flat colour.
bool writeTrackOverview(const Track& track, const std::string& pictureDir, const std::string& pngPath);
