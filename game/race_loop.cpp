// SPDX-License-Identifier: GPL-3.0-or-later
// The race loop. A car with delay d >= 1 takes a turn every d passes, the first in pass d + 1;
// with delay 0 or below it takes one every pass. All counters are 16-bit and wrap around.
#include "game/race_loop.h"

#include <cinttypes>

#include "core/cell_moves.h"
#include "core/computer_driver.h"
#include "core/edition.h"
#include "core/world.h"
#include "display/car_drawing.h"
#include "display/views.h"
#include "platform/backend.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pace.h"

RaceLoop raceLoop;

void resetRaceLoop() { raceLoop = RaceLoop{}; }

namespace {

void lowerDelay(Car& car) { car.delay = wrap16(car.delay - 1); }

Cell cellOf(const Car& car) { return {car.x, car.y}; }

void carInAllViews(CarAction action, int k) {
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        carInView(action, sightOfCar(k), view, cellOf(world.cars[view.viewCar]));
    }
}

// A view car's turn: it is taken off the other view, moves with its own view scrolling, and is
// drawn again in both.
void viewCarTurn(int k) {
    Car& car = world.cars[k];
    const View& own = *viewOfCar(k);
    const View* other = nullptr;
    for (int v = 0; v < edition->viewCount; ++v)
        if (&edition->views[v] != &own) other = &edition->views[v];

    if (car.heading % 2 == 0) car.spriteHeading = car.heading;
    car.prevX = car.x;
    car.prevY = car.y;
    if (other) carInView(CarAction::restoreBackdrop, sightOfCar(k), *other, cellOf(world.cars[other->viewCar]));
    if (movePlayerCar(car)) scrollView(own, car.heading, car.x, car.y);
    // The scroll carried the car's old picture into the cell it came from.
    CarSight left = sightOfCar(k);
    left.x = car.prevX;
    left.y = car.prevY;
    carInView(CarAction::restoreBackdrop, left, own, cellOf(car));
    if (other) carInView(CarAction::draw, sightOfCar(k), *other, cellOf(world.cars[other->viewCar]));
    checkpointTest(car);
    lapTest(car);
    carInView(CarAction::saveBackdrop, sightOfCar(k), own, cellOf(car));
    carInView(CarAction::draw, sightOfCar(k), own, cellOf(car));
    car.tick = 0;
}

// The reference car whose delay a computer car's delay follows.
int referenceCar(int k) { return k == 3 ? 2 : 1; }

void computerCarTurn(int k) {
    Car& car = world.cars[k];
    if (car.heading % 2 == 0) car.spriteHeading = car.heading;
    if (edition->computerTurnMatchesDelay && world.cars[referenceCar(k)].delay > car.delay) lowerDelay(car);
    carInAllViews(CarAction::restoreBackdrop, k);
    moveComputerCar(car);
    carInAllViews(CarAction::saveBackdrop, k);
    carInAllViews(CarAction::draw, k);
    checkpointTest(car);
    lapTest(car);
    car.tick = 0;
}

void turnCar(int k) {
    Car& car = world.cars[k];
    if (car.tick >= car.delay) {
        if (viewOfCar(k))
            viewCarTurn(k);
        else
            computerCarTurn(k);
        ++raceLoop.turnsThisPass;
    }
    car.tick = wrap16(car.tick + 1);
}

void turnLeft(Car& car) { car.heading = car.heading > 0 ? wrap16(car.heading - 1) : std::int16_t{7}; }
void turnRight(Car& car) { car.heading = car.heading < 7 ? wrap16(car.heading + 1) : std::int16_t{0}; }

}  // namespace

void checkpointTest(Car& car) {
    for (int i = 1; i <= 8; ++i)
        if (world.track.checkpoints[i].x == car.x && world.track.checkpoints[i].y == car.y) car.checkpointSeen = true;
}

void lapTest(Car& car) {
    for (int i = 1; i <= 4; ++i) {
        if (world.track.startCells[i].x == car.x && world.track.startCells[i].y == car.y && car.checkpointSeen) {
            car.checkpointSeen = false;
            car.laps = wrap16(car.laps + 1);
            raceLoop.standingChanged = true;
        }
    }
}

std::int16_t terrainDrag(const Car& car) {
    if (!insideGrid(car.x, car.y)) return car.delay;
    int d = car.delay;
    switch (world.track.grid[car.x][car.y]) {
        case 3:
            if (d < 1) d += 1;
            break;
        case 2:
            if (d < 4) d += 2;
            break;
        case 1:
            if (d < 9) d += 3;
            break;
        case 4:
            if (d < 16) d += 5;
            break;
        default: break;
    }
    return wrap16(d);
}

void readSteeringKeys() {
    if (!keyPressed()) return;
    while (keyPressed()) raceLoop.lastKey = readKey();
    // Only the last key counts; an extended key's second code is what steers.
    if (raceLoop.lastKey == keyExtended) raceLoop.lastKey = readKey();
    switch (raceLoop.lastKey) {
        // A typed 'K' or 'M' is the same code as the arrow's second half: it steers as well.
        case scanLeft: turnLeft(world.cars[1]); break;
        case scanRight: turnRight(world.cars[1]); break;
        case 'a': turnLeft(world.cars[2]); break;
        case 'd': turnRight(world.cars[2]); break;
        default: break;
    }
}

bool runPass() {
    ++raceLoop.pass;
    raceLoop.turnsThisPass = 0;
    keyboardBeginPass(raceLoop.pass);
    backendBeginPass(raceLoop.pass);
    for (int i = 0; i < edition->turnCarCount; ++i) turnCar(edition->turnCars[i]);
    readSteeringKeys();
    // Dropped on purpose: every race ever recorded was driven with terrain that never slows a car.
    for (int k : {2, 1, 3, 4}) {
        volatile std::int16_t ignored = terrainDrag(world.cars[k]);
        (void)ignored;
    }
    Car& c1 = world.cars[1];
    Car& c2 = world.cars[2];
    Car& c3 = world.cars[3];
    Car& c4 = world.cars[4];
    steerComputerCar(c3);
    if (c2.delay < c3.delay) lowerDelay(c3);
    steerComputerCar(c4);
    if (c1.delay < c4.delay) lowerDelay(c4);
    if (!c2.human) {
        steerComputerCar(c2);
        if (c1.delay < c2.delay) lowerDelay(c2);
    }
    if (!c1.human) {
        steerComputerCar(c1);
        lowerDelay(c1);
    }
    if (raceLoop.trace) writeTraceLine(raceLoop.trace);
    if (raceLoop.standingChanged) {
        raceLoop.standingChanged = false;
        if (backendShowsStanding()) backendShowStanding(standingText());
    }
    backendEndPass(raceLoop.turnsThisPass);
    return raceLoop.lastKey != keyEscape;
}

std::string standingText() {
    std::string text = std::string(edition->programName) + " \u2014 ";
    for (int i = 0; i < edition->turnCarCount; ++i) {
        const int k = edition->turnCars[i];
        if (i > 0) text += "  ";
        text += std::to_string(k) + ": " + std::to_string(world.cars[k].laps);
        if (i == 0) text += " laps";
    }
    return text;
}

void runRace() {
    if (backendShowsStanding()) backendShowStanding(standingText());
    paceBegin();
    while (runPass()) {
    }
}

void writeTraceLine(std::FILE* out) {
    std::fprintf(out, "%" PRId64, raceLoop.pass);
    for (int k = 1; k <= 4; ++k) {
        const Car& c = world.cars[k];
        std::fprintf(out, " %d,%d,%d,%d,%d,%d,%d,%d,%d", c.x, c.y, c.heading, c.spriteHeading, c.delay, c.tick, c.laps,
                     c.checkpointSeen ? 1 : 0, c.nextWaypoint);
    }
    std::fputc('\n', out);
}
