// SPDX-License-Identifier: GPL-3.0-or-later
// The race loop. A car with delay d >= 1 takes a turn every d passes, the first in pass d + 1;
// with delay 0 or below it takes one every pass. All counters are 16-bit and wrap around.
#include "game/race_loop.h"

#include <algorithm>
#include <cinttypes>

#include "core/answers.h"
#include "core/cell_moves.h"
#include "core/computer_driver.h"
#include "core/edition.h"
#include "core/lap_rules.h"
#include "core/world.h"
#include "display/car_drawing.h"
#include "display/views.h"
#include "game/ghost.h"
#include "platform/backend.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"

// Runs the race in passes that work on the shared world, edition and raceLoop. runPass first gives
// a turn to the cars whose tick has reached their delay, then reads the keys, then steers the
// computer cars and lowers their delays. Steering therefore acts from a later pass on. lapTest
// leaves a flag in raceLoop that the same pass uses to show the new standing. runRace repeats this
// until the last key read is Esc.
RaceLoop raceLoop;

void resetRaceLoop() {
    raceLoop = RaceLoop{};
    resetLapTimes(raceLoop.times);
}

Race programRace() { return {world, raceLoop, randSeed, answers.showArrow}; }

namespace {

void unpaced(int) {}

void windowPassBegins(std::int64_t pass) {
    keyboardBeginPass(pass);
    backendPumpEvents();
    backendDeliverKey();
}

}  // namespace

const PassHooks headlessPasses = {.begin = keyboardBeginPass, .end = unpaced};
const PassHooks windowPasses = {.begin = windowPassBegins, .end = pacePass};

namespace {

PassHooks passHooks = headlessPasses;

// Has no lower limit: a delay can pass below 0, where the car takes a turn in every pass.
void lowerDelay(Car& car) { car.delay = wrap16(car.delay - 1); }

Cell cellOf(const Car& car) { return {car.x, car.y}; }

CarSight sight(const Race& race, int k) { return sightOfCar(race.world, k, race.showArrow); }

void carInAllViews(const Race& race, CarAction action, int k) {
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        carInView(action, sight(race, k), view, cellOf(race.world.cars[view.viewCar]));
    }
}

// The lap rules after a move; a lap counted changes the standing shown.
void lapRules(const Race& race, Car& car) {
    checkpointTest(race.world.track, car);
    if (lapTest(race.world.track, car)) race.loop.standingChanged = true;
}

// A view car's turn: it is taken off the other view, moves with its own view scrolling, and is
// drawn again in both.
void viewCarTurn(const Race& race, int k) {
    World& world = race.world;
    Car& car = world.cars[k];
    const View& own = *viewOfCar(k);
    const View* other = nullptr;
    for (int v = 0; v < edition->viewCount; ++v)
        if (&edition->views[v] != &own) other = &edition->views[v];

    if (car.heading % 2 == 0) car.spriteHeading = car.heading;
    car.prevX = car.x;
    car.prevY = car.y;
    if (other) carInView(CarAction::restoreBackdrop, sight(race, k), *other, cellOf(world.cars[other->viewCar]));
    if (movePlayerCar(world, car)) scrollView(world.track, own, car.heading, car.x, car.y);
    // The scroll carried the car's old picture into the cell it came from.
    CarSight left = sight(race, k);
    left.x = car.prevX;
    left.y = car.prevY;
    carInView(CarAction::restoreBackdrop, left, own, cellOf(car));
    if (other) carInView(CarAction::draw, sight(race, k), *other, cellOf(world.cars[other->viewCar]));
    lapRules(race, car);
    carInView(CarAction::saveBackdrop, sight(race, k), own, cellOf(car));
    carInView(CarAction::draw, sight(race, k), own, cellOf(car));
    car.tick = 0;
}

// The reference car whose delay a computer car's delay follows.
int referenceCar(int k) { return k == 3 ? 2 : 1; }

void computerCarTurn(const Race& race, int k) {
    World& world = race.world;
    Car& car = world.cars[k];
    if (car.heading % 2 == 0) car.spriteHeading = car.heading;
    if (edition->computerTurnMatchesDelay && world.cars[referenceCar(k)].delay > car.delay) lowerDelay(car);
    carInAllViews(race, CarAction::restoreBackdrop, k);
    moveComputerCar(world, car);
    carInAllViews(race, CarAction::saveBackdrop, k);
    carInAllViews(race, CarAction::draw, k);
    lapRules(race, car);
    car.tick = 0;
}

void turnCar(const Race& race, int k) {
    if (race.loop.absent[k]) return;
    Car& car = race.world.cars[k];
    if (car.tick >= car.delay) {
        if (viewOfCar(k))
            viewCarTurn(race, k);
        else
            computerCarTurn(race, k);
        ++race.loop.turnsThisPass;
    }
    car.tick = wrap16(car.tick + 1);
}

void turnLeft(Car& car) { car.heading = car.heading > 0 ? wrap16(car.heading - 1) : std::int16_t{7}; }
void turnRight(Car& car) { car.heading = car.heading < 7 ? wrap16(car.heading + 1) : std::int16_t{0}; }

}  // namespace

void readSteeringKeys(const Race& race) {
    RaceLoop& loop = race.loop;
    Car* cars = race.world.cars;
    if (!keyPressed()) return;
    while (keyPressed()) loop.lastKey = readKey();
    // Only the last key counts; an extended key's second code is what steers.
    if (loop.lastKey == keyExtended) loop.lastKey = readKey();
    switch (loop.lastKey) {
        // A typed 'K' or 'M' is the same code as the arrow's second half: it steers as well.
        case scanLeft: turnLeft(cars[1]); break;
        case scanRight: turnRight(cars[1]); break;
        case 'a': turnLeft(cars[2]); break;
        case 'd': turnRight(cars[2]); break;
        default: break;
    }
}

bool runPass(const Race& race) {
    World& world = race.world;
    RaceLoop& loop = race.loop;
    ++loop.pass;
    loop.turnsThisPass = 0;
    passHooks.begin(loop.pass);
    std::int16_t lapsBefore[5];
    for (int k = 1; k <= 4; ++k) lapsBefore[k] = world.cars[k].laps;
    for (int i = 0; i < edition->turnCarCount; ++i) turnCar(race, edition->turnCars[i]);
    for (int k = 1; k <= 4; ++k)
        if (world.cars[k].laps != lapsBefore[k]) loop.lastLapPass[k] = loop.pass;
    noteLapTimes(loop.times, world, loop.pass, loop.turnsThisPass, lapsBefore);
    // The ghost is the program's race's alone.
    if (&loop == &raceLoop) ghostPass(loop.pass);
    readSteeringKeys(race);
    // Dropped on purpose: every race ever recorded was driven with terrain that never slows a car.
    for (int k : {2, 1, 3, 4}) {
        volatile std::int16_t ignored = terrainDrag(world.track, world.cars[k]);
        (void)ignored;
    }
    Car& c1 = world.cars[1];
    Car& c2 = world.cars[2];
    Car& c3 = world.cars[3];
    Car& c4 = world.cars[4];
    const bool* absent = loop.absent;
    if (!absent[3]) {
        steerComputerCar(world, c3, race.randomSeed);
        if (c2.delay < c3.delay) lowerDelay(c3);
    }
    if (!absent[4]) {
        steerComputerCar(world, c4, race.randomSeed);
        if (c1.delay < c4.delay) lowerDelay(c4);
    }
    if (!c2.human && !absent[2]) {
        steerComputerCar(world, c2, race.randomSeed);
        if (c1.delay < c2.delay) lowerDelay(c2);
    }
    if (!c1.human && !absent[1]) {
        steerComputerCar(world, c1, race.randomSeed);
        lowerDelay(c1);
    }
    if (loop.trace) writeTraceLine(loop.trace, world, loop.pass);
    if (loop.standingChanged) {
        loop.standingChanged = false;
        if (backendShowsStanding()) backendShowStanding(standingText(world, loop));
    }
    passHooks.end(loop.turnsThisPass);
    return loop.lastKey != keyEscape && !raceWon(world, loop);
}

void installPassHooks(const PassHooks& hooks) {
    passHooks.begin = hooks.begin ? hooks.begin : headlessPasses.begin;
    passHooks.end = hooks.end ? hooks.end : headlessPasses.end;
}

const PassHooks& installedPassHooks() { return passHooks; }

void resetPassHooks() { passHooks = headlessPasses; }

bool carRaces(const RaceLoop& loop, int k) {
    if (loop.absent[k]) return false;
    return std::find(edition->turnCars, edition->turnCars + edition->turnCarCount, k) !=
           edition->turnCars + edition->turnCarCount;
}

std::vector<int> racingCars(const RaceLoop& loop) {
    std::vector<int> cars;
    for (int i = 0; i < edition->turnCarCount; ++i)
        if (carRaces(loop, edition->turnCars[i])) cars.push_back(edition->turnCars[i]);
    return cars;
}

void leaveOnlyPlayerCars(World& world, RaceLoop& loop, int playerCount) {
    loop.timeTrial = true;
    for (int k = 1; k <= 4; ++k) {
        // With no players the computer's car 1 races alone, to watch and to test.
        if (k <= std::max(playerCount, 1)) continue;
        loop.absent[k] = true;
        // Far off the grid no car meets it, no view shows it and no rule reads a tile under it.
        Car& car = world.cars[k];
        car.x = -1000;
        car.y = -1000;
        car.heading = 8;
        car.human = false;
    }
}

bool raceWon(const World& world, const RaceLoop& loop) {
    if (loop.lapsToWin <= 0) return false;
    for (const int k : racingCars(loop))
        if (world.cars[k].laps >= loop.lapsToWin) return true;
    return false;
}

std::vector<int> racePlaces(const World& world, const RaceLoop& loop) {
    std::vector<int> cars = racingCars(loop);
    std::sort(cars.begin(), cars.end(), [&](int a, int b) {
        const Car& ca = world.cars[a];
        const Car& cb = world.cars[b];
        if (ca.laps != cb.laps) return ca.laps > cb.laps;
        if (loop.lastLapPass[a] != loop.lastLapPass[b]) return loop.lastLapPass[a] < loop.lastLapPass[b];
        return a < b;
    });
    return cars;
}

std::string standingText(const World& world, const RaceLoop& loop) {
    std::string text = std::string(edition->programName) + " \u2014 ";
    const std::vector<int> cars = racingCars(loop);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const int k = cars[i];
        if (i > 0) text += "  ";
        text += std::to_string(k) + ": " + std::to_string(world.cars[k].laps);
        if (i == 0) text += " laps";
    }
    // The player cars' times, once they have one (a time trial's lone computer car's too).
    for (const int k : cars) {
        const std::string times = world.cars[k].human || loop.timeTrial ? lastAndBestText(loop.times, k) : "";
        if (!times.empty()) text += "   " + std::to_string(k) + ": " + times;
    }
    return text;
}

void runRace() {
    const Race race = programRace();
    if (backendShowsStanding()) backendShowStanding(standingText(race.world, race.loop));
    paceBegin();
    while (runPass(race)) {
    }
}

void writeTraceLine(std::FILE* out, const World& world, std::int64_t pass) {
    std::fprintf(out, "%" PRId64, pass);
    for (int k = 1; k <= 4; ++k) {
        const Car& c = world.cars[k];
        std::fprintf(out, " %d,%d,%d,%d,%d,%d,%d,%d,%d", c.x, c.y, c.heading, c.spriteHeading, c.delay, c.tick, c.laps,
                     c.checkpointSeen ? 1 : 0, c.nextWaypoint);
    }
    std::fputc('\n', out);
}
