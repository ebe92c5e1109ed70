// SPDX-License-Identifier: GPL-3.0-or-later
// Putting cars on the screen and taking them off: a car picture centred in its cell with an
// optional yellow heading arrow, and the backdrop that erases it again.
#pragma once
#include <cstdint>

#include "core/edition.h"
#include "platform/graphics.h"

enum CarInViewMode : int { restoreBackdrop = 1, drawCar = 2, saveBackdrop = 3 };

// Draws the car picture of set and spriteHeading centred on pixel (cx, cy) and, when the
// arrow was asked for, the arrow of heading.
void drawCarSprite(int cx, int cy, int spriteHeading, int heading, int set);
// Applies mode to the car on cell (cx, cy) as seen in the view that follows the car on
// (vx, vy); does nothing when the cell lies outside that view's window.
void carInView(int mode, int cx, int cy, int vx, int vy, const View& view, int set, int spriteHeading, int heading,
               PictureBuffer* backdrop);
