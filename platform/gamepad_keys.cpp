// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad's key codes and its typematic repeat.
#include "platform/gamepad_keys.h"

#include <initializer_list>

#include "platform/key_codes.h"

PadDirection padDirection(const PadState& state) {
    const bool left = state.dpadLeft || state.stickX <= -padStickThreshold;
    const bool right = state.dpadRight || state.stickX >= padStickThreshold;
    if (left == right) return PadDirection::None;
    return left ? PadDirection::Left : PadDirection::Right;
}

std::vector<std::uint8_t> padSteeringCodes(int pad, PadDirection direction) {
    if (direction == PadDirection::None) return {};
    const bool left = direction == PadDirection::Left;
    if (pad == 0) return {keyExtended, left ? scanLeft : scanRight};
    if (pad == 1) return {static_cast<std::uint8_t>(left ? 'a' : 'd')};
    return {};
}

void padUpdate(PadTracker& tracker, int pad, const PadState& state, std::uint32_t nowMs,
               std::vector<std::uint8_t>& codes) {
    const bool escape = state.back || state.start;
    if (escape && !tracker.escapeHeld) codes.push_back(keyEscape);
    tracker.escapeHeld = escape;

    const PadDirection direction = padDirection(state);
    const auto emit = [&] {
        for (std::uint8_t c : padSteeringCodes(pad, direction)) codes.push_back(c);
    };
    if (direction != tracker.held) {
        tracker.held = direction;
        if (direction == PadDirection::None) return;
        emit();
        tracker.nextRepeatMs = nowMs + padRepeatDelayMs;
        return;
    }
    // The difference taken as signed survives the ms counter wrapping after 49 days.
    if (direction != PadDirection::None && static_cast<std::int32_t>(nowMs - tracker.nextRepeatMs) >= 0) {
        emit();
        // Keeps the rate when the pumps come at the display's pace, yet a pump that came very
        // late gives one key, never a burst: a keyboard does not queue its repeats either.
        tracker.nextRepeatMs += padRepeatIntervalMs;
        if (static_cast<std::int32_t>(nowMs - tracker.nextRepeatMs) >= 0)
            tracker.nextRepeatMs = nowMs + padRepeatIntervalMs;
    }
}

void padDialogueUpdate(PadTracker& tracker, const PadState& state, std::vector<std::uint8_t>& codes) {
    const auto press = [&](bool down, bool& held, std::initializer_list<std::uint8_t> keys) {
        if (down && !held) codes.insert(codes.end(), keys);
        held = down;
    };
    press(state.dpadUp, tracker.upHeld, {keyExtended, 72});
    press(state.dpadDown, tracker.downHeld, {keyExtended, 80});
    press(state.south, tracker.southHeld, {keyEnter});
    press(state.west, tracker.westHeld, {'r'});
}
