// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and scrolling the views. The captured part of a view moves one cell against the car's
// motion, so the map slides under a car that stays on the anchor cell; everything drawn there,
// car pictures included, moves with it.
#include "display/views.h"

#include <cstddef>

#include "core/world.h"
#include "display/pictures.h"

namespace {

// A cell outside the grid (only a view car placed out of bounds could show one) draws as a
// code without a picture.
const PictureBuffer& tileAt(const Track& track, int x, int y) {
    const TileCode code = insideGrid(x, y) ? track.grid[x][y] : 15;
    return pictures.tileImages[code >= 0 && code <= 15 ? code : 15];
}

void drawTopRow(const Track& track, int x, int y, const View& v) {
    for (int k = 0; k < viewColumns; ++k)
        putImage(v.left + v.cellWidth * k, v.top, tileAt(track, x - 4 + k, y - v.rowsAbove));
}

void drawBottomRow(const Track& track, int x, int y, const View& v) {
    for (int k = 0; k < viewColumns; ++k)
        putImage(v.left + v.cellWidth * k, v.bottom - 39, tileAt(track, x - 4 + k, y + 2));
}

void drawLeftColumn(const Track& track, int x, int y, const View& v) {
    for (int k = 0; k < viewRows; ++k)
        putImage(v.left, v.top + cellHeight * k, tileAt(track, x - 4, y - v.rowsAbove + k));
}

void drawRightColumn(const Track& track, int x, int y, const View& v) {
    for (int k = 0; k < viewRows; ++k)
        putImage(v.right - (v.cellWidth - 1), v.top + cellHeight * k, tileAt(track, x + 3, y - v.rowsAbove + k));
}

// A picture put in a cell covers it when it is at least as large as the cell.
bool coversCell(const PictureBuffer& p, const View& v) {
    if (p.bytes.size() < 4) return false;
    const int w = p.bytes[0] | (p.bytes[1] << 8);
    const int h = p.bytes[2] | (p.bytes[3] << 8);
    return w >= v.cellWidth && h >= cellHeight && p.bytes.size() >= 4 + static_cast<std::size_t>(w) * h;
}

// The grid column x drawn down the view covers every row of it.
bool columnCovers(const Track& track, int x, int y, const View& v) {
    for (int k = 0; k < viewRows; ++k)
        if (!coversCell(tileAt(track, x, y - v.rowsAbove + k), v)) return false;
    return true;
}

}  // namespace

void drawView(const Track& track, int carX, int carY, const View& v) {
    for (int i = 0; i < viewColumns; ++i)
        for (int j = 0; j < viewRows; ++j)
            putImage(v.left + v.cellWidth * i, v.top + cellHeight * j,
                     tileAt(track, carX - 4 + i, carY - v.rowsAbove + j));
}

ScrollMove scrollMove(int heading, const View& v) {
    const Step s = headingStep(heading);
    const int L = v.left, T = v.top, R = v.right, B = v.bottom, c = v.cellWidth;
    // Moving east the part east of the first column stays and goes one cell west; north, the
    // part above the last row goes one cell down; and so on.
    return ScrollMove{s.dx > 0 ? L + c : L,          s.dy > 0 ? T + cellHeight : T, s.dx < 0 ? R - c : R,
                      s.dy < 0 ? B - cellHeight : B, s.dx < 0 ? L + c : L,          s.dy < 0 ? T + cellHeight : T};
}

void scrollView(const Track& track, const View& v, int heading, int x, int y) {
    const Step s = headingStep(heading);
    // The part that stays moves first, in place: the strips drawn afterwards lie outside its
    // destination, so the order gives what capturing it, drawing the strips and putting it back
    // gave, with one copy instead of two.
    // The new column is drawn over whatever the move leaves in it, so the move may leave
    // anything there when the column's pictures cover their cells.
    const ScrollMove m = scrollMove(heading, v);
    if (s.dx == 0 || columnCovers(track, s.dx < 0 ? x - 4 : x + 3, y, v))
        moveImageOver(m.x1, m.y1, m.x2, m.y2, m.toX, m.toY);
    else
        moveImage(m.x1, m.y1, m.x2, m.y2, m.toX, m.toY);
    if (s.dx < 0) drawLeftColumn(track, x, y, v);
    if (s.dy < 0) drawTopRow(track, x, y, v);
    if (s.dx > 0) drawRightColumn(track, x, y, v);
    if (s.dy > 0) drawBottomRow(track, x, y, v);
}
