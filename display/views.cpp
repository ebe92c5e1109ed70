// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and scrolling the views. The captured part of a view moves one cell against the car's
// motion, so the map slides under a car that stays on the anchor cell; everything drawn there,
// car pictures included, moves with it.
#include "display/views.h"

#include "core/cell_moves.h"
#include "core/world.h"
#include "display/pictures.h"

namespace {

// A cell outside the grid (only a view car placed out of bounds could show one) draws as a
// code without a picture.
const PictureBuffer& tileAt(int x, int y) {
    const TileCode code = insideGrid(x, y) ? world.trackMap[x][y] : 15;
    return pictures.tileImages[code >= 0 && code <= 15 ? code : 15];
}

void drawTopRow(int x, int y, const View& v) {
    for (int k = 0; k < viewColumns; ++k) putImage(v.left + v.cellWidth * k, v.top, tileAt(x - 4 + k, y - v.rowsAbove));
}

void drawBottomRow(int x, int y, const View& v) {
    for (int k = 0; k < viewColumns; ++k) putImage(v.left + v.cellWidth * k, v.bottom - 39, tileAt(x - 4 + k, y + 2));
}

void drawLeftColumn(int x, int y, const View& v) {
    for (int k = 0; k < viewRows; ++k) putImage(v.left, v.top + cellHeight * k, tileAt(x - 4, y - v.rowsAbove + k));
}

void drawRightColumn(int x, int y, const View& v) {
    for (int k = 0; k < viewRows; ++k)
        putImage(v.right - (v.cellWidth - 1), v.top + cellHeight * k, tileAt(x + 3, y - v.rowsAbove + k));
}

}  // namespace

void drawView(int carX, int carY, const View& v) {
    for (int i = 0; i < viewColumns; ++i)
        for (int j = 0; j < viewRows; ++j)
            putImage(v.left + v.cellWidth * i, v.top + cellHeight * j, tileAt(carX - 4 + i, carY - v.rowsAbove + j));
}

void moveAndScroll(std::int16_t& x, std::int16_t& y, std::int16_t heading, const View& v) {
    if (playerMoveRefused(x, y, heading)) return;
    const Step s = headingStep(heading);
    x = wrap16(x + s.dx);
    y = wrap16(y + s.dy);
    const int L = v.left, T = v.top, R = v.right, B = v.bottom, c = v.cellWidth;
    PictureBuffer& buf = pictures.scrollBuffer;
    switch (heading) {
        case 0:
            getImage(L, T, R, B - 40, buf);
            drawTopRow(x, y, v);
            putImage(L, T + 40, buf);
            break;
        case 1:
            getImage(L + c, T, R, B - 40, buf);
            drawTopRow(x, y, v);
            drawRightColumn(x, y, v);
            putImage(L, T + 40, buf);
            break;
        case 2:
            getImage(L + c, T, R, B, buf);
            drawRightColumn(x, y, v);
            putImage(L, T, buf);
            break;
        case 3:
            getImage(L + c, T + 40, R, B, buf);
            drawRightColumn(x, y, v);
            drawBottomRow(x, y, v);
            putImage(L, T, buf);
            break;
        case 4:
            getImage(L, T + 40, R, B, buf);
            drawBottomRow(x, y, v);
            putImage(L, T, buf);
            break;
        case 5:
            getImage(L, T + 40, R - c, B, buf);
            drawLeftColumn(x, y, v);
            drawBottomRow(x, y, v);
            putImage(L + c, T, buf);
            break;
        case 6:
            getImage(L, T, R - c, B, buf);
            drawLeftColumn(x, y, v);
            putImage(L + c, T, buf);
            break;
        case 7:
            getImage(L, T, R - c, B - 40, buf);
            drawLeftColumn(x, y, v);
            drawTopRow(x, y, v);
            putImage(L + c, T + 40, buf);
            break;
        default: break;
    }
}
