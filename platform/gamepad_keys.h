// SPDX-License-Identifier: GPL-3.0-or-later
// How a gamepad stands in for the race keys: the key codes a pad's buttons and stick give, and
// the typematic repeat of a held direction. Free of SDL, so it is tested without a device.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/typed_keys.h"

// A held direction repeats as a held key does: the first key at once, the second after half a
// second, then about eleven a second.
constexpr int padRepeatDelayMs = typematicDelayMs;
constexpr int padRepeatIntervalMs = typematicIntervalMs;
// The stick must be pushed about half way before it steers, so a worn stick at rest does not.
constexpr int padStickThreshold = 16384;

// What the window backend reads from one pad.
struct PadState {
    bool dpadLeft = false;
    bool dpadRight = false;
    int stickX = 0;  // left stick, -32768..32767, negative to the left
    bool back = false;
    bool start = false;
    bool dpadUp = false;
    bool dpadDown = false;
    bool south = false;  // A on most pads
    bool west = false;   // X on most pads
};

enum class PadDirection : std::uint8_t { None, Left, Right };

// Left or right on the d-pad or the stick; both at once steer nowhere.
PadDirection padDirection(const PadState& state);

// The key codes one steering step of a pad gives: pad 0 steers car 1 with the arrow keys
// (0 then 75, 0 then 77), pad 1 car 2 with "a" and "d"; further pads steer nothing.
std::vector<std::uint8_t> padSteeringCodes(int pad, PadDirection direction);

// The repeat and edge state of one pad.
struct PadTracker {
    PadDirection held = PadDirection::None;
    std::uint32_t nextRepeatMs = 0;
    bool escapeHeld = false;
    bool upHeld = false;
    bool downHeld = false;
    bool southHeld = false;
    bool westHeld = false;
};

// Called by the window backend after every pad event and once a pump, with the pad's state
// and the time in ms: appends the key codes now due (a new direction at once, a held one at
// the repeat rate, Back or Start pressed gives Esc 27 once).
void padUpdate(PadTracker& tracker, int pad, const PadState& state, std::uint32_t nowMs,
               std::vector<std::uint8_t>& codes);
// On the text screen (graphics off) a pad also answers the dialogue: each press of the d-pad's
// up or down gives the up or down key (0 then 72, 0 then 80), which steps the answer through
// the ones offered, the south button gives Enter (13) and the west button R ('r'). In the race
// these do nothing.
void padDialogueUpdate(PadTracker& tracker, const PadState& state, std::vector<std::uint8_t>& codes);
