// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad's key codes and typematic repeat, on pad states made up in the test.
#include "platform/gamepad_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Codes = std::vector<std::uint8_t>;

// Sets the stick alone; the d-pad and buttons keep PadState's defaults, so a test using this sees
// the stick's effect and nothing else.
PadState stick(int x) {
    PadState s;
    s.stickX = x;
    return s;
}

// Takes both directions so that a case can press left and right together, which padDirection must
// read as no direction.
PadState dpad(bool left, bool right) {
    PadState s;
    s.dpadLeft = left;
    s.dpadRight = right;
    return s;
}

// The threshold itself already steers: stick(padStickThreshold) is Right, while one unit less is
// None, and the same holds mirrored on the left. The full-stick cases use both ends of the signed
// 16-bit range, which reaches one further on the negative side (-32768 against 32767).
TEST(GamepadKeys, DirectionFromDpadAndStick) {
    struct Case {
        const char* what;
        PadState state;
        PadDirection expected;
    };
    const Case cases[] = {
        {"at rest", PadState{}, PadDirection::None},
        {"d-pad left", dpad(true, false), PadDirection::Left},
        {"d-pad right", dpad(false, true), PadDirection::Right},
        {"d-pad both", dpad(true, true), PadDirection::None},
        {"stick a little right", stick(padStickThreshold - 1), PadDirection::None},
        {"stick a little left", stick(-padStickThreshold + 1), PadDirection::None},
        {"stick right at the threshold", stick(padStickThreshold), PadDirection::Right},
        {"stick left at the threshold", stick(-padStickThreshold), PadDirection::Left},
        {"stick full left", stick(-32768), PadDirection::Left},
        {"stick full right", stick(32767), PadDirection::Right},
        {"d-pad left against stick right",
         [] {
             // D-pad and stick pull opposite ways at full strength; they cancel to None, so
             // neither input has priority over the other.
             PadState s = stick(32767);
             s.dpadLeft = true;
             return s;
         }(),
         PadDirection::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(padDirection(c.state), c.expected);
    }
}

// Arrow keys are two codes, 0 and then 75 or 77, while the letters are one. Pads 2 and 3 must give
// an empty list even with a direction held, so further pads cannot steer either car.
TEST(GamepadKeys, FirstPadSteersCarOneSecondCarTwo) {
    struct Case {
        int pad;
        PadDirection direction;
        Codes expected;
    };
    // The codes a keyboard gives for the same steering: car 1 on the arrow keys, car 2 on a/d.
    const Case cases[] = {
        {0, PadDirection::Left, {0, 75}}, {0, PadDirection::Right, {0, 77}}, {1, PadDirection::Left, {'a'}},
        {1, PadDirection::Right, {'d'}},  {2, PadDirection::Left, {}},       {3, PadDirection::Right, {}},
        {0, PadDirection::None, {}},      {1, PadDirection::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pad " << c.pad << " direction " << static_cast<int>(c.direction));
        EXPECT_EQ(padSteeringCodes(c.pad, c.direction), c.expected);
    }
}

// A timeline of pad states: at each step the codes that step must give.
struct Step {
    // Counted from the start of the timeline, not from the previous step.
    std::uint32_t ms;
    PadState state;
    // An empty list is a real expectation: the step must give no code at all.
    Codes expected;
};

// Adding start to a step's ms is unsigned 32-bit arithmetic, so a start near the top wraps to
// small times as a millisecond counter does.
void runTimeline(int pad, const std::vector<Step>& steps, std::uint32_t start = 0) {
    // One tracker serves the whole timeline, since a step's codes depend on what was held before
    // it and since when.
    PadTracker tracker;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "at " << s.ms << " ms");
        // Fresh for each step, so the comparison sees this step's codes alone.
        Codes got;
        padUpdate(tracker, pad, s.state, start + s.ms, got);
        EXPECT_EQ(got, s.expected);
    }
}

// The last two steps check the release: no key comes one millisecond after it, and none is still
// pending at 2000 ms.
TEST(GamepadKeys, HeldDirectionRepeatsAsTheKeyboardDoes) {
    const PadState right = dpad(false, true);
    const Codes key{0, 77};
    // First key at once, the next after the delay, then one every interval; pumps at about
    // the display's 60 Hz.
    runTimeline(0, {
                       {0, right, key},
                       {17, right, {}},
                       {padRepeatDelayMs - 1, right, {}},
                       {padRepeatDelayMs, right, key},
                       {padRepeatDelayMs + 17, right, {}},
                       {padRepeatDelayMs + padRepeatIntervalMs, right, key},
                       {padRepeatDelayMs + 2 * padRepeatIntervalMs, right, key},
                       {padRepeatDelayMs + 2 * padRepeatIntervalMs + 1, PadState{}, {}},
                       {2000, PadState{}, {}},
                   });
}

// The same times a held key of the window has (the PC's 500 ms, then 10.9 a second), written
// out: a pad that repeated faster would turn a car three times as far as the keyboard.
TEST(GamepadKeys, HeldDirectionKeepsTheKeyboardsTimes) {
    const PadState left = dpad(true, false);
    const Codes key{0, 75};
    runTimeline(0, {
                       {0, left, key},
                       {499, left, {}},
                       {500, left, key},
                       {534, left, {}},
                       {591, left, {}},
                       {592, left, key},
                       {683, left, {}},
                       {684, left, key},
                   });
}

// The second pump comes exactly ten intervals after the first repeat was due, yet gives one key.
// The following key is due one interval later, and a pump one millisecond after the late one gives
// nothing.
TEST(GamepadKeys, LatePumpGivesOneKeyNotABurst) {
    const PadState left = stick(-32768);
    const Codes key{0, 75};
    runTimeline(0, {
                       {0, left, key},
                       {padRepeatDelayMs + 10 * padRepeatIntervalMs, left, key},
                       {padRepeatDelayMs + 10 * padRepeatIntervalMs + 1, left, {}},
                       {padRepeatDelayMs + 11 * padRepeatIntervalMs, left, key},
                   });
}

// The reversal at 300 ms gives 'd' at once, and its first repeat is due a full delay after 300,
// not after the first press at 0. A release seen by a single pump, at 900, is enough for a new key
// at 901.
TEST(GamepadKeys, ReversingStartsAFreshKeyAndDelay) {
    runTimeline(1, {
                       {0, dpad(true, false), {'a'}},
                       {300, dpad(false, true), {'d'}},
                       {300 + padRepeatDelayMs - 1, dpad(false, true), {}},
                       {300 + padRepeatDelayMs, dpad(false, true), {'d'}},
                       {900, PadState{}, {}},
                       {901, dpad(false, true), {'d'}},
                   });
}

// The start lies 100 below the counter's maximum, so the time reads 0 at step time 101. With a
// delay longer than that, the repeat falls due at a smaller counter value than the press had, and
// only a wrapping difference of the two times gets it right.
TEST(GamepadKeys, RepeatSurvivesTheMillisecondCounterWrapping) {
    const PadState right = dpad(false, true);
    const Codes key{0, 77};
    runTimeline(0,
                {
                    {0, right, key},
                    {padRepeatDelayMs - 1, right, {}},
                    {padRepeatDelayMs, right, key},
                },
                0xFFFFFFFFu - 100);
}

// Back and Start act as one key: adding Start at 700 while Back is down, or letting go of Back at
// 800, gives no second Esc. Both must be up, as at 900, before the next press counts. Pad 2 is
// included because Esc works on a pad that steers no car.
TEST(GamepadKeys, BackOrStartGivesEscOncePerPress) {
    PadState back;
    back.back = true;
    PadState start;
    start.start = true;
    PadState both = back;
    both.start = true;
    for (int pad : {0, 1, 2}) {
        SCOPED_TRACE(pad);
        runTimeline(pad, {
                             {0, back, {27}},
                             {600, back, {}},
                             {700, both, {}},
                             {800, start, {}},
                             {900, PadState{}, {}},
                             {1000, start, {27}},
                         });
    }
}

// On the text screen: up and down give the arrow keys' codes, A gives Enter and X R, once a press;
// a held button gives nothing more, the steering codes are unchanged.
TEST(GamepadKeys, TheDialoguesButtonsGiveUpDownAndEnterOncePerPress) {
    PadState up;
    up.dpadUp = true;
    PadState down;
    down.dpadDown = true;
    PadState south;
    south.south = true;
    PadState upAndSouth = up;
    upAndSouth.south = true;
    PadState west;
    west.west = true;
    // The steps carry no times because padDialogueUpdate takes none: a code depends on the change
    // from the previous state. South after upAndSouth gives nothing, as it was already down, while
    // down followed directly by west gives 'r' without a rest between. Up and south pressed
    // together give the arrow's codes before Enter.
    const std::vector<std::pair<PadState, Codes>> steps = {
        {up, {0, 72}},   {up, {}},      {PadState{}, {}}, {down, {0, 80}},           {PadState{}, {}},
        {south, {13}},   {south, {}},   {PadState{}, {}}, {upAndSouth, {0, 72, 13}}, {south, {}},
        {down, {0, 80}}, {west, {'r'}}, {west, {}},       {PadState{}, {}},          {west, {'r'}},
    };
    PadTracker tracker;
    int i = 0;
    for (const auto& [state, expected] : steps) {
        SCOPED_TRACE(i++);
        Codes got;
        padDialogueUpdate(tracker, state, got);
        EXPECT_EQ(got, expected);
        // The race's codes of the same state: none of these buttons steers.
        Codes race;
        // A new tracker for each step makes every button look freshly pressed, so a wrongly mapped
        // code would show at once instead of being hidden as a held key.
        PadTracker raceTracker;
        padUpdate(raceTracker, 0, state, 0, race);
        EXPECT_EQ(race, Codes{});
    }
}

}  // namespace
