// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pace and the keys: a key pressed while the race sleeps reaches the next pass, and
// the pass that read it is shown at its end, without waiting for the next display frame.
#include "platform/pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/backend.h"
#include "platform/keyboard.h"

namespace {

// A window whose display shows a frame a second, so no frame falls due during the test, and
// whose player presses a key while the race sleeps (pressedWhileAsleep) or before (kept).
struct FakeWindow {
    int presents = 0;
    int sleeps = 0;
    int pressedWhileAsleep = -1;
    int kept = -1;  // pumped, not yet in the keyboard buffer
};
FakeWindow fake;

const Backend fakeBackend{
    .present = [] { ++fake.presents; },
    .pumpEvents =
        [] {
            if (fake.pressedWhileAsleep >= 0 && fake.sleeps > 0) {
                fake.kept = fake.pressedWhileAsleep;
                fake.pressedWhileAsleep = -1;
            }
        },
    .deliverKey =
        [] {
            if (fake.kept < 0 || keyPressed()) return false;
            keyboardPush(static_cast<std::uint8_t>(fake.kept));
            fake.kept = -1;
            return true;
        },
    .sleepUntil = [](std::chrono::steady_clock::time_point) { ++fake.sleeps; },
    .refreshRate = [] { return 1; },
};

class PaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = FakeWindow{};
        resetKeyboard();
        resetPace();
        installBackend(fakeBackend);
        backendOpen();
    }
    void TearDown() override {
        resetBackend();
        resetKeyboard();
        resetPace();
    }
};

TEST_F(PaceTest, AKeyPressedWhileTheRaceSleepsReachesTheNextPass) {
    fake.pressedWhileAsleep = 'x';
    // A pass of four turns runs 25 ms ahead of real time: the pace sleeps.
    pacePass(4);
    ASSERT_EQ(fake.sleeps, 1);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 'x');
}

TEST_F(PaceTest, ThePassThatReadAKeyIsShownAtItsEnd) {
    fake.kept = 'x';
    pacePass(0);  // the first frame, and the key goes into the buffer
    ASSERT_EQ(fake.presents, 1);
    ASSERT_TRUE(keyPressed());
    readKey();
    pacePass(0);  // the pass that read it: shown, though the display's next frame is far
    EXPECT_EQ(fake.presents, 2);
    pacePass(0);  // a pass without a key waits for the display's frame
    EXPECT_EQ(fake.presents, 2);
}

}  // namespace
