// SPDX-License-Identifier: GPL-3.0-or-later
// The race's pace on the real clock: passes take the time of the old machine, the loop sleeps
// rather than spins, a stall is dropped rather than run in a burst, and headless runs at once.
#include "platform/pace.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "editions/split.h"
#include "game/race_loop.h"
#include "platform/backend.h"
#include "support/fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct PacedRun {
    double wallMs;
    double cpuMs;
};

// With begin, the race starts after the clock is read, so a pause of the test itself between
// the two cannot make the passes look faster than they are.
PacedRun runPasses(int passes, int turnsEach, bool begin) {
    const double cpu0 = cpuSeconds();
    const Clock::time_point t0 = Clock::now();
    if (begin) paceBegin();
    for (int i = 0; i < passes; ++i) installedPassHooks().end(turnsEach);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return {wall, (cpuSeconds() - cpu0) * 1000.0};
}

class Pace : public ::testing::Test {
protected:
    void SetUp() override {
        resetForEdition(splitEdition);
        // Passes paced as the window's are, with nothing to present or pump.
        installPassHooks(windowPasses);
        backendOpen();
    }
    void TearDown() override { resetForEdition(splitEdition); }
};

TEST_F(Pace, PassesTakeTheOldMachinesTimeAndTheLoopSleeps) {
    struct Case {
        const char* what;
        int passes;
        int turns;
    };
    const Case cases[] = {
        {"passes without a turn: 1 ms each", 300, 0},
        {"four turns a pass: 25 ms each", 12, 4},
        {"one turn a pass: 7 ms each", 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double model = c.passes * (paceMsPerPass + paceMsPerTurn * c.turns);
        const PacedRun r = runPasses(c.passes, c.turns, true);
        // The loop may run a few ms ahead before it sleeps, never more; a busy machine may
        // wake it late.
        EXPECT_GE(r.wallMs, model - 6);
        EXPECT_LE(r.wallMs, model * 1.5 + 50);
        EXPECT_LT(r.cpuMs, 0.2 * r.wallMs) << "wall " << r.wallMs << " ms, cpu " << r.cpuMs << " ms";
    }
}

TEST_F(Pace, StallIsDroppedNotRunInABurst) {
    paceBegin();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Without the resynchronisation these passes would all run at once to catch up.
    const PacedRun r = runPasses(60, 0, false);
    EXPECT_GE(r.wallMs, 50);
}

TEST_F(Pace, ShortLagIsCaughtUp) {
    const Clock::time_point t0 = Clock::now();
    paceBegin();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // 100 ms behind (or more, if the machine overslept): the passes the lag holds run at
    // once, the rest at the pace, so the race ends when its 150 ms of race time have passed,
    // less at most the 4 ms the pace lets gather before it sleeps.
    const PacedRun r = runPasses(150, 0, false);
    const double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    EXPECT_GE(totalMs, 145);
    EXPECT_LE(r.wallMs, 150);
}

TEST_F(Pace, HeadlessRunsWithoutPace) {
    resetPassHooks();
    backendOpen();
    const PacedRun r = runPasses(100000, 4, true);
    EXPECT_LT(r.wallMs, 200);
}

}  // namespace
