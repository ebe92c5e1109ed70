// SPDX-License-Identifier: GPL-3.0-or-later
// Track files (".ort"): 9,930 little-endian 16-bit words. The grid column by column, four start
// cells (x, y, heading), eight checkpoints, fifty waypoints and the waypoint count.
#pragma once
#include <cstdint>
#include <string>

#include "core/world.h"

constexpr int trackGridWords = gridSize * gridSize;                 // 9,801
constexpr int trackFileWords = trackGridWords + 12 + 16 + 100 + 1;  // 9,930
constexpr int trackFileBytes = trackFileWords * 2;                  // 19,860

// Start-up contents of the track: every cell mud (3), about one in five a tree (10), random
// waypoints in 15..74, drawn from the program's random sequence. Called right after the first
// randomize.
void randomFill(Track& track);
// Reads the grid of "zakl.ort" into the track's grid; ends the program with exit code 1 when
// it cannot (and, with a message, when a tile code lies outside 0..15).
void readDefaultTrack(Track& track);
// Reads the named track whole into the world and places its cars that take a start cell
// (carTakesStart[k]).
// An empty name does nothing; a file that cannot be opened is skipped silently; a file that
// opens but is short or holds values the game cannot use is refused with a message on stderr
// and the race runs on the default track and placement.
// viewCars: cars 1..viewCars follow a view showing viewRowsAbove grid rows above the car.
void readNamedTrack(World& world, const std::string& trackName, const bool carTakesStart[5], int viewCars,
                    int viewRowsAbove);

// Decodes 19,860 bytes (or fewer: the words past the end are left as they were).
// Returns the number of whole words decoded.
int decodeTrack(const std::uint8_t* bytes, std::size_t size, Track& track);
// Encodes a complete track into 19,860 bytes.
void encodeTrack(const Track& track, std::uint8_t* bytes);
// Checks a decoded complete track against what the game can use. Returns an empty string when
// it is fine, else one line naming the first fault ("cell 3,7 holds tile code 16").
// viewRowsAbove: how many grid rows a view shows above its car (3 split screen, 2 wide).
std::string checkTrack(const Track& track, int viewCars, int viewRowsAbove);
