// SPDX-License-Identifier: GPL-3.0-or-later
// Putting cars on the screen and taking them off: a car picture centred in its cell with an
// optional yellow heading arrow, and the backdrop that erases it again.
#pragma once

#include "core/edition.h"

enum class CarAction { restoreBackdrop, draw, saveBackdrop };

// A car as the views show it.
struct CarSight {
    int car;            // 1..4: its backdrop is pictures.backdrops[car]; 0: a car without one
    int x, y;           // the cell it stands on
    int set;            // the picture set it is drawn with (0: none)
    int spriteHeading;  // the heading of its picture
    int heading;        // the heading of its arrow
    bool arrow;         // its yellow heading arrow is drawn
};

// Car k of the world, drawn with its edition's picture set, with its arrow when showArrow.
CarSight sightOfCar(const World& world, int k, bool showArrow);

// Draws the car picture of set and spriteHeading centred on pixel (cx, cy) and, with arrow,
// the arrow of heading.
void drawCarSprite(int cx, int cy, int spriteHeading, int heading, int set, bool arrow);
// Applies action to the car as seen in the view that follows the car on viewer: puts its
// backdrop back, draws it, or saves what lies under it into its backdrop. Does nothing when
// the car's cell lies outside that view's window.
void carInView(CarAction action, const CarSight& car, const View& view, Cell viewer);
