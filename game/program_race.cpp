// SPDX-License-Identifier: GPL-3.0-or-later
// The program's race and the set-up's steps over the program-wide records.
#include "game/program_race.h"

#include "core/answers.h"
#include "core/track_files.h"
#include "core/world.h"
#include "display/pictures.h"
#include "display/views.h"
#include "game/race_loop.h"
#include "platform/random.h"

// Ties the race and set-up functions to the program-wide records, so that callers need not pass
// them. The answers are read at each call, so the weather must be settled before loadPictures.
Race programRace() { return {world, raceLoop, randSeed, answers.showArrow}; }

// The argument picks the overload that does the work, so this does not call itself.
void randomFill() { randomFill(world.track); }

void readDefaultTrack() { readDefaultTrack(world.track); }

void readNamedTrack(const std::string& trackName, const bool carTakesStart[5], int viewCars, int viewRowsAbove) {
    readNamedTrack(world, trackName, carTakesStart, viewCars, viewRowsAbove);
}

void loadPictures() { loadPictures(answers.weather); }

void drawView(int carX, int carY, const View& view) { drawView(world.track, carX, carY, view); }

CarSight sightOfCar(int k) { return sightOfCar(world, k, answers.showArrow); }
