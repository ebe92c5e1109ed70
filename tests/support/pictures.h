// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture pictures written into the working folder under the game's own file names. No game
// code: the names are constants of core/picture_names.h.
#pragma once
#include <cstdint>

#include "core/picture_names.h"

// Tile pictures for one weather letter, 40 x 40 bytes each (column-major). Tile code c is
// filled with colour fixtureTileColour(c), except its first column (the first 40 bytes),
// which is colour 15, so a transposed picture shows at once.
std::uint8_t fixtureTileColour(int code);
void writeFixtureTiles(char weather);
// Car pictures, 30 x 30, for all three sets: set s is filled with fixtureCarColour(s); the
// front (the top rows for north, the right columns for east, ...) is colour 15 five pixels deep.
std::uint8_t fixtureCarColour(int set);
void writeFixtureCars();
