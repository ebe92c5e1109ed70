// SPDX-License-Identifier: GPL-3.0-or-later
// The race's calls through the backend record and its pass hooks: every pass begins and ends
// through the hooks, in order and with the turns the pass took, keys a hook delivers at the
// start of a pass steer that pass, and headless nothing is shown and a read that must wait
// ends the race.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/world.h"
#include "editions/split.h"
#include "game/race_loop.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"

namespace {

struct Calls {
    std::vector<std::int64_t> begun;
    std::vector<int> endedTurns;
    int opened = 0;
    int presents = 0;
    std::int64_t pushRightAt = -1;  // the pass whose beginning delivers ← for car 1
};
Calls calls;

Backend recordingBackend() {
    Backend b;
    b.open = [] { ++calls.opened; };
    b.present = [] { ++calls.presents; };
    return b;
}

// As a program extension wraps the race's own hooks.
PassHooks recordingPasses() {
    PassHooks p;
    p.begin = [](std::int64_t pass) {
        headlessPasses.begin(pass);
        calls.begun.push_back(pass);
        if (pass == calls.pushRightAt) {
            keyboardPush(0);
            keyboardPush('M');
        }
    };
    p.end = [](int turns) { calls.endedTurns.push_back(turns); };
    return p;
}

class BackendSeam : public ::testing::Test {
protected:
    void SetUp() override {
        calls = Calls{};
        resetForEdition(splitEdition);
    }
    void TearDown() override { resetForEdition(splitEdition); }
};

TEST_F(BackendSeam, EveryPassBeginsAndEndsThroughItsHooksInOrder) {
    TempDir dir;
    fixture::setUpRaceWith(splitEdition, 1, 0, uniformTrack(0), nullptr);
    installPassHooks(recordingPasses());
    calls.pushRightAt = 3;
    const std::int16_t headingBefore = world.cars[1].heading;
    ASSERT_TRUE(fixture::runPasses(2));
    EXPECT_EQ(world.cars[1].heading, headingBefore);
    // The key delivered as pass 3 begins is read by pass 3 itself.
    ASSERT_TRUE(fixture::runPasses(1));
    EXPECT_EQ(world.cars[1].heading, (headingBefore + 1) % 8);
    ASSERT_TRUE(fixture::runPasses(2));
    EXPECT_EQ(calls.begun, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(calls.endedTurns.size(), 5u);
    // Speed 0: every car turns in every pass.
    for (int t : calls.endedTurns) EXPECT_EQ(t, 4);
}

TEST_F(BackendSeam, MembersLeftEmptyTakeTheHeadlessOnes) {
    installBackend(Backend{});
    const Backend& b = installedBackend();
    EXPECT_EQ(b.present, headlessBackend.present);
    EXPECT_EQ(b.waitEvents, headlessBackend.waitEvents);
    EXPECT_FALSE(backendShowsStanding());
    installPassHooks(PassHooks{});
    EXPECT_EQ(installedPassHooks().begin, headlessPasses.begin);
    EXPECT_EQ(installedPassHooks().end, headlessPasses.end);
}

TEST_F(BackendSeam, NothingButTheTitleReachesABackendWhoseSurfaceIsClosed) {
    installBackend(recordingBackend());
    backendPresent();
    EXPECT_EQ(calls.presents, 0);
    initGraph();
    EXPECT_EQ(calls.opened, 1);
    backendPresent();
    EXPECT_EQ(calls.presents, 1);
    closeGraph();
}

TEST_F(BackendSeam, HeadlessAReadThatMustWaitEndsTheRace) {
    initGraph();
    EXPECT_FALSE(keyPressed());
    EXPECT_EQ(readKey(), 27);
    EXPECT_TRUE(keyboardQuitRequested());
    closeGraph();
}

}  // namespace
