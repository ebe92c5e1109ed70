// SPDX-License-Identifier: GPL-3.0-or-later
// The start before the first pass: the track and 3, 2, 1, a second each, shown through the
// backend in place of the screen while the window stays live; the screen itself untouched;
// keys typed meanwhile dropped but Esc, which ends the count and then the race; nothing at all
// on a backend that shows no pictures.
#include "game/race_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/world.h"
#include "display/track_overview.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "game/race_loop.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shown {
    std::vector<std::uint8_t> pixels;  // empty: the screen again
    int width = 0;
    int height = 0;
    Clock::time_point lastSleep;  // how far the waits had gone when it was shown
};

struct Calls {
    std::vector<Shown> shown;
    std::vector<Clock::time_point> sleeps;
    int pumps = 0;
    int delivers = 0;
    int typeAt = -1;  // the deliver call that has a key typed
    std::vector<std::uint8_t> typed;
};
Calls calls;

Backend countingBackend() {
    Backend b;
    b.showPicture = [](const std::uint8_t* pixels, int width, int height) {
        Shown s;
        if (pixels) s.pixels.assign(pixels, pixels + width * height);
        s.width = width;
        s.height = height;
        s.lastSleep = calls.sleeps.empty() ? Clock::time_point{} : calls.sleeps.back();
        calls.shown.push_back(std::move(s));
    };
    // The count's own clock: a wait returns at once, so the test sees the times it asks for.
    b.sleepUntil = [](Clock::time_point when) { calls.sleeps.push_back(when); };
    b.pumpEvents = [] { ++calls.pumps; };
    b.deliverKey = [] {
        if (++calls.delivers != calls.typeAt) return false;
        for (std::uint8_t c : calls.typed) keyboardPush(c);
        return true;
    };
    return b;
}

class RaceStart : public ::testing::Test {
protected:
    void SetUp() override {
        calls = Calls{};
        resetForEdition(splitEdition);
    }
    void TearDown() override { resetForEdition(splitEdition); }
    TempDir dir;
};

TEST_F(RaceStart, TheTrackWithThreeTwoOneASecondEachThenTheScreen) {
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        SCOPED_TRACE(ed->programName);
        calls = Calls{};
        fixture::setUpRaceWith(*ed, 1, 0, uniformTrack(0), nullptr);
        installBackend(countingBackend());
        const auto screenBefore = screen.pixels;
        const Clock::time_point before = Clock::now();
        showRaceStart();
        ASSERT_EQ(calls.shown.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(calls.shown[static_cast<std::size_t>(i)].width, raceStartWidth);
            EXPECT_EQ(calls.shown[static_cast<std::size_t>(i)].height, raceStartHeight);
        }
        EXPECT_NE(calls.shown[0].pixels, calls.shown[1].pixels);
        EXPECT_NE(calls.shown[1].pixels, calls.shown[2].pixels);
        EXPECT_TRUE(calls.shown[3].pixels.empty()) << "the screen is shown again after the 1";
        // The waits go in small steps (the window stays live) and add up to three seconds:
        // the 2 is shown when the first second is over, the 1 after the second, the screen
        // after the third.
        ASSERT_FALSE(calls.sleeps.empty());
        const Clock::time_point start = calls.sleeps.front() - std::chrono::milliseconds(20);
        EXPECT_LE(before, start);
        for (std::size_t i = 1; i < calls.sleeps.size(); ++i)
            EXPECT_LE(calls.sleeps[i] - calls.sleeps[i - 1], std::chrono::milliseconds(20));
        EXPECT_EQ(calls.shown[1].lastSleep - start, std::chrono::seconds(1));
        EXPECT_EQ(calls.shown[2].lastSleep - start, std::chrono::seconds(2));
        EXPECT_EQ(calls.shown[3].lastSleep - start, std::chrono::seconds(raceStartSeconds));
        EXPECT_EQ(calls.sleeps.back() - start, std::chrono::seconds(raceStartSeconds));
        EXPECT_GE(calls.pumps, 100);
        EXPECT_EQ(screen.pixels, screenBefore) << "the count is never drawn into the screen";
        EXPECT_EQ(raceLoop.pass, 0) << "no pass runs before the start";
    }
}

TEST_F(RaceStart, ThePictureIsTheOverviewWithTheCarsAndTheNumber) {
    fixture::setUpRaceWith(splitEdition, 1, 0, uniformTrack(0), nullptr);
    std::vector<std::uint8_t> overview(static_cast<std::size_t>(overviewSide * overviewSide), 2);
    const std::vector<std::uint8_t> picture = raceStartPicture(overview, 3);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(raceStartWidth * raceStartHeight));
    const auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * raceStartWidth + x)]; };
    // The square overview in the middle, black bars beside it.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(79, 479), 0);
    EXPECT_EQ(at(560, 0), 0);
    EXPECT_EQ(at(80, 0), 2);
    EXPECT_EQ(at(559, 479), 2);
    // The big number in yellow in both bars, and nowhere over the track.
    for (const int left : {0, 560}) {
        int yellow = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = left; x < left + 80; ++x) yellow += at(x, y) == 14;
        EXPECT_GT(yellow, 64 * 128 / 12) << left;
    }
    int yellowOverTheTrack = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 80; x < 560; ++x) yellowOverTheTrack += at(x, y) == 14;
    EXPECT_EQ(yellowOverTheTrack, 0);
    // Each car marked white at its cell.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const Car& car = world.cars[k];
        const int x = 80 + ((car.x - 1) * 8 + 4) * 480 / overviewSide;
        const int y = ((car.y - 1) * 8 + 4) * 480 / overviewSide;
        EXPECT_EQ(at(x, y), 15);
    }
}

TEST_F(RaceStart, KeysTypedMeanwhileAreDroppedButEscEndsTheCountAndTheRace) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> typed;
        std::size_t pictures;  // shown before the screen again
        bool raceGoesOn;
    };
    const Case cases[] = {
        {"an arrow key", {0, 'M'}, 3, true},
        {"a and d", {'a', 'd'}, 3, true},
        {"Esc", {27}, 2, false},
        {"an arrow, then Esc", {0, 'K', 27}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = Calls{};
        fixture::setUpRaceWith(splitEdition, 2, 0, uniformTrack(0), nullptr);
        installBackend(countingBackend());
        // Typed during the 2.
        calls.typeAt = 75;
        calls.typed = c.typed;
        const std::int16_t heading1 = world.cars[1].heading, heading2 = world.cars[2].heading;
        showRaceStart();
        ASSERT_EQ(calls.shown.size(), c.pictures + 1);
        EXPECT_TRUE(calls.shown.back().pixels.empty());
        installBackend(Backend{});
        EXPECT_EQ(fixture::runPasses(1), c.raceGoesOn);
        EXPECT_EQ(world.cars[1].heading, heading1);
        EXPECT_EQ(world.cars[2].heading, heading2);
    }
}

TEST_F(RaceStart, ClosingTheWindowEndsTheCount) {
    fixture::setUpRaceWith(splitEdition, 1, 0, uniformTrack(0), nullptr);
    installBackend(countingBackend());
    keyboardRequestQuit();
    showRaceStart();
    ASSERT_EQ(calls.shown.size(), 2u);
    EXPECT_TRUE(calls.shown.back().pixels.empty());
    EXPECT_TRUE(calls.sleeps.empty());
}

TEST_F(RaceStart, ABackendThatShowsNoPicturesNeverWaits) {
    fixture::setUpRaceWith(splitEdition, 1, 0, uniformTrack(0), nullptr);
    Backend b = countingBackend();
    b.showPicture = nullptr;  // as the headless backend
    installBackend(b);
    showRaceStart();
    EXPECT_TRUE(calls.sleeps.empty());
    EXPECT_EQ(calls.pumps, 0);
    installBackend(headlessBackend);
    EXPECT_FALSE(backendShowsPictures());
}

}  // namespace
