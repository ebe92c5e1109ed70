// SPDX-License-Identifier: GPL-3.0-or-later
// The race loop. A car with delay d >= 1 takes a turn every d passes, the first in pass d + 1;
// with delay 0 or below it takes one every pass. All counters are 16-bit and wrap around.
#include "game/race_loop.h"

#include <algorithm>
#include <cinttypes>

#include "core/cell_moves.h"
#include "core/computer_driver.h"
#include "core/edition.h"
#include "core/world.h"
#include "display/car_drawing.h"
#include "display/views.h"
#include "game/ghost.h"
#include "game/lap_times.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/pace.h"

RaceLoop raceLoop;

void resetRaceLoop() {
    raceLoop = RaceLoop{};
    resetLapTimes();
}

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
    if (raceLoop.absent[k]) return;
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
    if (raceLoop.lastKey == 0) raceLoop.lastKey = readKey();
    switch (raceLoop.lastKey) {
        case 'K': turnLeft(world.cars[1]); break;
        case 'M': turnRight(world.cars[1]); break;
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
    std::int16_t lapsBefore[5];
    for (int k = 1; k <= 4; ++k) lapsBefore[k] = world.cars[k].laps;
    for (int i = 0; i < edition->turnCarCount; ++i) turnCar(edition->turnCars[i]);
    for (int k = 1; k <= 4; ++k)
        if (world.cars[k].laps != lapsBefore[k]) raceLoop.lastLapPass[k] = raceLoop.pass;
    noteLapTimes(raceLoop.pass, raceLoop.turnsThisPass, lapsBefore);
    ghostPass(raceLoop.pass);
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
    const bool* absent = raceLoop.absent;
    if (!absent[3]) {
        steerComputerCar(c3);
        if (c2.delay < c3.delay) lowerDelay(c3);
    }
    if (!absent[4]) {
        steerComputerCar(c4);
        if (c1.delay < c4.delay) lowerDelay(c4);
    }
    if (!c2.human && !absent[2]) {
        steerComputerCar(c2);
        if (c1.delay < c2.delay) lowerDelay(c2);
    }
    if (!c1.human && !absent[1]) {
        steerComputerCar(c1);
        lowerDelay(c1);
    }
    if (raceLoop.trace) writeTraceLine(raceLoop.trace);
    if (raceLoop.standingChanged) {
        raceLoop.standingChanged = false;
        if (backendShowsStanding()) backendShowStanding(standingText());
    }
    backendEndPass(raceLoop.turnsThisPass);
    return raceLoop.lastKey != 27 && !raceWon();
}

bool carRaces(int k) {
    if (raceLoop.absent[k]) return false;
    return std::find(edition->turnCars, edition->turnCars + edition->turnCarCount, k) !=
           edition->turnCars + edition->turnCarCount;
}

std::vector<int> racingCars() {
    std::vector<int> cars;
    for (int i = 0; i < edition->turnCarCount; ++i)
        if (carRaces(edition->turnCars[i])) cars.push_back(edition->turnCars[i]);
    return cars;
}

void leaveOnlyPlayerCars(int playerCount) {
    raceLoop.timeTrial = true;
    for (int k = 1; k <= 4; ++k) {
        // With no players the computer's car 1 races alone, to watch and to test.
        if (k <= std::max(playerCount, 1)) continue;
        raceLoop.absent[k] = true;
        // Far off the grid no car meets it, no view shows it and no rule reads a tile under it.
        Car& car = world.cars[k];
        car.x = -1000;
        car.y = -1000;
        car.heading = 8;
        car.human = false;
    }
}

bool raceWon() {
    if (raceLoop.lapsToWin <= 0) return false;
    for (const int k : racingCars())
        if (world.cars[k].laps >= raceLoop.lapsToWin) return true;
    return false;
}

std::vector<int> racePlaces() {
    std::vector<int> cars = racingCars();
    std::sort(cars.begin(), cars.end(), [](int a, int b) {
        const Car& ca = world.cars[a];
        const Car& cb = world.cars[b];
        if (ca.laps != cb.laps) return ca.laps > cb.laps;
        if (raceLoop.lastLapPass[a] != raceLoop.lastLapPass[b])
            return raceLoop.lastLapPass[a] < raceLoop.lastLapPass[b];
        return a < b;
    });
    return cars;
}

std::string standingText() {
    std::string text = std::string(edition->programName) + " \u2014 ";
    const std::vector<int> cars = racingCars();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const int k = cars[i];
        if (i > 0) text += "  ";
        text += std::to_string(k) + ": " + std::to_string(world.cars[k].laps);
        if (i == 0) text += " laps";
    }
    // The player cars' times, once they have one (a time trial's lone computer car's too).
    for (const int k : cars) {
        const std::string times = world.cars[k].human || raceLoop.timeTrial ? lastAndBestText(k) : "";
        if (!times.empty()) text += "   " + std::to_string(k) + ": " + times;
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
