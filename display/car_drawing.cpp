// SPDX-License-Identifier: GPL-3.0-or-later
// Car drawing. The backdrop rectangle starts one pixel in from the cell's left edge: nothing a
// car draws (picture or arrow) reaches that column, and all of it lies inside the rectangle,
// so a restore erases a car completely. The first fill of a backdrop (41 x 41, or 81 x 41 wide) is larger and, put
// back before the car's first save, reaches past its cell.
#include "display/car_drawing.h"

#include "core/world.h"
#include "display/pictures.h"

namespace {

struct ArrowLine {
    int x1, y1, x2, y2;
};

constexpr ArrowLine arrows[8][3] = {
    {{0, -5, 0, 5}, {-3, -3, 0, -5}, {3, -3, 0, -5}}, {{5, -5, -3, 3}, {2, -5, 5, -5}, {5, -2, 5, -5}},
    {{-5, 0, 5, 0}, {3, -3, 5, 0}, {3, 3, 5, 0}},     {{-3, -3, 5, 5}, {5, 2, 5, 5}, {2, 5, 5, 5}},
    {{0, -5, 0, 5}, {3, 3, 0, 5}, {-3, 3, 0, 5}},     {{-5, 5, 3, -3}, {-2, 5, -5, 5}, {-5, 2, -5, 5}},
    {{-5, 0, 5, 0}, {-3, 3, -5, 0}, {-3, -3, -5, 0}}, {{-5, -5, 3, 3}, {-5, -2, -5, -5}, {-2, -5, -5, -5}},
};

}  // namespace

void drawCarSprite(int cx, int cy, int spriteHeading, int heading, int set, bool arrow) {
    if (set >= 1 && set <= 3) {
        // No picture shows "no heading" (8): such a car is drawn facing north.
        const int slot = spriteHeading == 2 || spriteHeading == 4 || spriteHeading == 6 ? spriteHeading : 0;
        putImage(cx - 15, cy - 15, pictures.carSprites[set][slot]);
    }
    setColor(14);
    if (!arrow) return;
    if (heading < 0 || heading > 7) return;
    for (const ArrowLine& l : arrows[heading]) drawLine(cx + l.x1, cy + l.y1, cx + l.x2, cy + l.y2);
}

CarSight sightOfCar(const World& world, int k, bool showArrow) {
    const Car& c = world.cars[k];
    return {k, c.x, c.y, edition->carSet[k], c.spriteHeading, c.heading, showArrow};
}

void carInView(CarAction action, const CarSight& car, const View& v, Cell viewer) {
    const int dx = car.x - viewer.x;
    const int dy = car.y - viewer.y;
    if (dx < -anchorColumn || dx > viewColumns - 1 - anchorColumn || dy < -v.rowsAbove ||
        dy > viewRows - 1 - v.rowsAbove)
        return;
    const int X = v.left + anchorColumn * v.cellWidth + v.cellWidth * dx;
    const int Y = v.top + v.rowsAbove * cellHeight + cellHeight * dy;
    PictureBuffer* backdrop = car.car >= 1 && car.car <= 4 ? &pictures.backdrops[car.car] : nullptr;
    switch (action) {
        case CarAction::restoreBackdrop:
            if (backdrop) putImage(X + 1, Y, *backdrop);
            break;
        case CarAction::draw:
            drawCarSprite(X + v.carCentreX, Y + 20, car.spriteHeading, car.heading, car.set, car.arrow);
            break;
        case CarAction::saveBackdrop:
            if (backdrop) getImage(X + 1, Y, X + v.cellWidth - 1, Y + 39, *backdrop);
            break;
    }
}
