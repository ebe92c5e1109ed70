// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the game's picture files, for the game and for every tool, test, benchmark and
// fuzz target that writes or reads them. Constants only: including this links nothing.
#pragma once
#include "core/world.h"

struct TilePicture {
    const char* name;  // the file is the weather letter, this name and ".ksp": "sroad.ksp"
    TileCode code;     // the grid code drawn with it
};

// The tiles that have a picture, in the order the game loads them.
inline constexpr TilePicture tilePictures[11] = {
    {"road", 0},   {"grass", 1}, {"sand", 2},   {"hlina", 3},  {"water2", 4},  {"jump", 5},
    {"whole", 12}, {"tree", 10}, {"tree2", 13}, {"tree3", 14}, {"water1", 11},
};

// The picture name of a tile code, or nullptr for a code without a picture.
constexpr const char* tilePictureName(int code) {
    for (const TilePicture& t : tilePictures)
        if (t.code == code) return t.name;
    return nullptr;
}

// Car picture sets 1 to 3: the file is this prefix, the heading (0, 2, 4 or 6) and ".ksp".
inline constexpr const char* carPicturePrefixes[3] = {"car", "car0", "car1"};

// The four weather letters, each with its own set of tile pictures.
inline constexpr char weatherLetters[4] = {'s', 'w', 'o', 'c'};
