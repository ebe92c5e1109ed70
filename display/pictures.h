// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures held for drawing: tiles by TileCode, car pictures by set and heading, the
// cars' backdrops and the scroll buffer. Loaded once at start-up by painting each picture
// file onto the staging area of the screen and capturing it.
#pragma once
#include <string>

#include "core/edition.h"
#include "platform/graphics.h"

struct Pictures {
    PictureBuffer tileImages[16];
    bool tileAllocated[16];
    PictureBuffer carSprites[4][8];  // [set 1..3][heading 0, 2, 4, 6]
    PictureBuffer backdrops[5];      // one per car, 1..4
    // Allocated by the set-up at the size the scroll of the widest part needs; the scroll moves
    // its rows in place and leaves the buffer as allocated.
    PictureBuffer scrollBuffer;
};

extern Pictures pictures;

void resetPictures();
void allocatePicture(PictureBuffer& buf, const ScreenRect& rect);
// Allocates the tile buffers, in TileCode order (all sixteen, or only the codes with a
// picture in the wide edition).
void allocateTileBuffers();
// Paints and captures all 23 pictures in their order, the tiles of the weather given ('s',
// 'w', 'o' or 'c'; 0: the tile files without a weather letter); a missing or short file ends
// the program through the run-time error report. Then gives every code without a picture our
// "no tile" picture.
void loadPictures(char weather);
// Paints one picture file of n x n bytes, column by column, with its top-left pixel at (x, y);
// each byte becomes pixelWidth pixels side by side.
void loadTilePicture(int x, int y, const std::string& fileName);
void loadCarPicture(int x, int y, const std::string& fileName);
