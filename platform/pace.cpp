// SPDX-License-Identifier: GPL-3.0-or-later
// The race's pace in the window: race time advances by what each pass would have cost on the
// machines of the game's time, and the loop sleeps whenever it runs ahead of real time.
#include "platform/pace.h"

#include <algorithm>
#include <chrono>

#include "platform/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Passes without a turn cost 1 ms each: a few gather before the loop sleeps, so it wakes at
// most every few ms and not once a pass.
constexpr Ms sleepBatch{4};
// Farther behind real time than this (the window dragged, the machine stalled) the race drops
// the lost time instead of running the missed passes in a burst.
constexpr Ms maxLag{250};

struct PaceState {
    Clock::time_point raceTime{};
    Clock::time_point nextFrame{};
    bool begun = false;
    bool keyGiven = false;  // a key went into the buffer for the next pass
};

PaceState pace;

// Once a display frame: the window's events (keys, resizes) and the picture if it changed.
void frame(Clock::time_point now) {
    backendPumpEvents();
    backendPresent();
    const int rate = std::max(1, backendRefreshRate());
    pace.nextFrame = now + std::chrono::microseconds(1'000'000 / rate);
}

}  // namespace

void paceBegin() {
    const Clock::time_point now = Clock::now();
    pace.raceTime = now;
    pace.nextFrame = now;
    pace.begun = true;
}

void pacePass(int turns) {
    if (!pace.begun) paceBegin();
    pace.raceTime += Ms(paceMsPerPass + paceMsPerTurn * std::max(0, turns));
    Clock::time_point now = Clock::now();
    // The pass that read a key shows what the key did at once, between two display frames if
    // need be: a player sees the turn within a pass of pressing.
    if (now >= pace.nextFrame || pace.keyGiven) {
        frame(now);
        now = Clock::now();
    }
    pace.keyGiven = backendDeliverKey();
    if (now - pace.raceTime > maxLag) {
        pace.raceTime = now;
        return;
    }
    if (pace.raceTime - now >= sleepBatch) {
        backendSleepUntil(pace.raceTime);
        // A key pressed while the race slept goes to the next pass, not to the one after it.
        backendPumpEvents();
        if (backendDeliverKey()) pace.keyGiven = true;
    }
}

void resetPace() { pace = PaceState{}; }
