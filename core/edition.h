// SPDX-License-Identifier: GPL-3.0-or-later
// What tells the two programs apart: the split-screen edition (duorace) and the wide one
// (solorace) are one record each of the constants that differ. The entry point picks one.
#pragma once
#include <cstdint>

#include "core/world.h"

struct ScreenPoint {
    int x, y;
};

struct ScreenRect {
    int x1, y1, x2, y2;  // inclusive corners
};

// A view: a screen rectangle of 8 x 6 cells that follows one car, whose own cell (the anchor)
// is view column 4 and view row rowsAbove. left/top/right/bottom is the rectangle the scroll
// moves (the wide view's sixth row lies below it, in the hidden strip).
struct View {
    int left, top, right, bottom;
    int cellWidth;   // 40, or 80 with doubled pixels
    int rowsAbove;   // grid rows shown above the car: 3, or 2 in the wide view
    int carCentreX;  // where in its cell a car picture is centred: 20, or 30 in the wide view
    int viewCar;     // the car the view follows
};

constexpr int cellHeight = 40;
constexpr int viewColumns = 8;
constexpr int viewRows = 6;
constexpr int anchorColumn = 4;

struct Edition {
    const char* programName;
    const char* title;  // 49 characters
    const char* playerPrompt;
    std::int16_t maxPlayers;
    const char* loadPrompt;

    // Pictures: each file byte becomes pixelWidth pixels side by side.
    int pixelWidth;
    ScreenRect tileBufferRect;    // imageSize rectangle of a tile buffer
    bool allocateAllTileBuffers;  // also for the codes without a picture
    ScreenPoint tileStaging[11];  // in loading order: road ... water1
    ScreenRect carSpriteRect;     // imageSize rectangle of a car picture buffer
    ScreenPoint carStaging[12];   // in loading order: car0 ... car16
    ScreenRect backdropRect;      // imageSize rectangle of a car's backdrop
    ScreenRect firstFillRect;     // what a backdrop is filled with when its car is placed
    ScreenRect scrollBufferRect;

    Place placement[5];      // default placement, cars 1..4
    bool takesStartCell[5];  // cars placed on their start cell by a named track
    bool switchesToModeZero;

    int viewCount;
    View views[2];
    int carSet[5];  // picture set each car is drawn with (0: never drawn)
    int turnCarCount;
    int turnCars[4];                // cars that take turns, in pass order
    bool computerTurnMatchesDelay;  // a computer car's turn lowers its delay towards its reference car's
    int firstSaveCount;
    int firstSaveCars[3];  // non-view cars whose backdrops the set-up saves, in order
};

extern const Edition* edition;

// The view that follows car k, or nullptr.
const View* viewOfCar(int k);
