// SPDX-License-Identifier: GPL-3.0-or-later
// The views: windows of 8 x 6 cells onto the track's grid that follow their cars. Drawn whole once
// at the end of the set-up; afterwards a view only scrolls by one cell when its car moves.
#pragma once
#include "core/edition.h"

// Draws all 48 cells of the view around (carX, carY) of the track, column by column, each top
// to bottom.
void drawView(const Track& track, int carX, int carY, const View& view);
// The part of the view that stays in sight when its car moves one cell in heading 0..7: the
// inclusive rectangle (x1, y1)-(x2, y2) and where its top-left corner goes, one cell against
// the motion. The rows and columns it leaves uncovered are the ones that come into sight.
struct ScrollMove {
    int x1, y1, x2, y2, toX, toY;
};
ScrollMove scrollMove(int heading, const View& view);
// Scrolls the view by one cell after its car moved one cell in heading (0..7) to (carX, carY),
// drawing the row and/or column of the track that comes into sight. Called by the race loop in
// the turns of the view cars, after their move.
void scrollView(const Track& track, const View& view, int heading, int carX, int carY);
