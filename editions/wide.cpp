// SPDX-License-Identifier: GPL-3.0-or-later
// solorace: one view of 80 x 40 cells (every picture pixel doubled) on the 640 x 200 screen of
// mode 0, whose sixth row lies in the hidden strip below the screen. Only cars 1 and 3 race;
// cars 2 and 4 are parked outside the grid, in column 0 and row 0.
#include "editions/wide.h"

const Edition wideEdition = {
    .programName = "solorace",
    .title = "solorace: a rival and you on one wide race screen",
    .playerPrompt = "Hrac : (0,1)",
    .maxPlayers = 1,
    .loadPrompt = "load : (  Zadejte trat (e,b,beach,zakl,osm..) ",
    .pixelWidth = 2,
    // 42 x 82: the buffer imageSize gives for it holds more than the 80 x 40 of a wide tile.
    .tileBufferRect = {0, 0, 41, 81},
    .allocateAllTileBuffers = false,
    .tileStaging =
        {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {360, 0}, {450, 0}, {0, 50}, {90, 50}, {180, 50}, {270, 50}, {360, 50}},
    .carSpriteRect = {0, 0, 59, 29},
    .carStaging = {{0, 300},
                   {70, 300},
                   {150, 300},
                   {230, 300},
                   {0, 350},
                   {70, 350},
                   {150, 350},
                   {230, 350},
                   {0, 400},
                   {70, 400},
                   {150, 400},
                   {230, 400}},
    .backdropRect = {0, 0, 81, 41},
    .firstFillRect = {0, 0, 80, 40},
    .scrollBufferRect = {1, 1, 603, 203},
    .placement = {{0, 0, 0}, {54, 53, 0}, {0, 53, 8}, {56, 53, 5}, {57, 0, 5}},
    .takesStartCell = {false, true, false, true, false},
    .switchesToModeZero = true,
    .viewCount = 1,
    .views = {{0, 0, 639, 199, 80, 2, 30, 1}, {}},
    .carSet = {0, 1, 0, 2, 0},
    .turnCarCount = 2,
    .turnCars = {1, 3},
    .computerTurnMatchesDelay = false,
    .firstSaveCount = 3,
    .firstSaveCars = {3, 4, 2},
};
