// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up's steps over the program's race: the program-wide world, and the dialogue's
// answers that its pictures and arrows follow. The set-up still calls these forms; the rules,
// the views and the pass take the records they need.
#pragma once
#include <string>

#include "display/car_drawing.h"

struct View;

// The track's start-up contents, drawn from the program's random sequence.
void randomFill();
void readDefaultTrack();
void readNamedTrack(const std::string& trackName, const bool carTakesStart[5], int viewCars, int viewRowsAbove);
// The pictures of the weather answered.
void loadPictures();
void drawView(int carX, int carY, const View& view);
// Car k of the program's world, with its arrow as answered.
CarSight sightOfCar(int k);
