// The computer move. Its border limits keep a car in columns 8 to 90 and rows 5 to 90; the
// limits across the direction of travel are meant (east needs y > 5, south x < 90, west
// y < 90), and north-west alone needs y > 8.
#include "core/cell_moves.h"

#include "core/world.h"

bool cellOccupied(int x, int y) {
    for (int k = 1; k <= 4; ++k) {
        if (world.cars[k].x == x && world.cars[k].y == y) return true;
    }
    return false;
}

namespace {

bool withinLimits(int x, int y, int heading) {
    switch (heading) {
        case 0: return y > 5;
        case 1: return y > 5 && x < 90;
        case 2: return y > 5 && x < 90;
        case 3: return y < 90 && x < 90;
        case 4: return y < 90 && x < 90;
        case 5: return y < 90 && x > 8;
        case 6: return y < 90 && x > 8;
        case 7: return y > 8 && x > 8;
        default: return false;
    }
}

}  // namespace

bool probeMove(std::int16_t x, std::int16_t y, std::int16_t heading) {
    if (heading < 0 || heading > 7) return true;
    const Step s = headingStep(heading);
    const int tx = x + s.dx;
    const int ty = y + s.dy;
    if (cellOccupied(tx, ty)) return true;
    if (!withinLimits(x, y, heading)) return true;
    // A cell outside the grid (a parked car's neighbour) counts as blocked and is never read.
    if (!insideGrid(tx, ty)) return true;
    return !isPassable(world.trackMap[tx][ty]);
}

void moveComputerCar(Car& car) {
    if (probeMove(car.x, car.y, car.heading)) return;
    const Step s = headingStep(car.heading);
    car.x = wrap16(car.x + s.dx);
    car.y = wrap16(car.y + s.dy);
    car.blocked = false;
}

bool playerMoveRefused(std::int16_t x, std::int16_t y, std::int16_t heading) {
    if (heading < 0 || heading > 7) return true;
    const Step s = headingStep(heading);
    const int tx = x + s.dx;
    const int ty = y + s.dy;
    if (cellOccupied(tx, ty)) return true;
    if (s.dy < 0 && y < 11) return true;
    if (s.dy > 0 && y > 89) return true;
    if (s.dx > 0 && x > 89) return true;
    if (s.dx < 0 && x < 11) return true;
    if (!insideGrid(tx, ty)) return true;
    return !isPassable(world.trackMap[tx][ty]);
}
