// SPDX-License-Identifier: GPL-3.0-or-later
// Keys a window or a page received, waiting to reach the keyboard buffer one key a pass, as
// keys pressed one after another reached a game that polled the PC keyboard: the race reads a
// whole buffer at once and keeps its last key, so two players' keys that came in the same frame
// must not land in the same pass. An extended key's two codes stay together.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

// A held key repeats as the PC keyboard's typematic default made it (the rate the game was
// played at): after half a second, then 10.9 times a second. The window's keys and the pads'
// held directions both repeat so.
constexpr int typematicDelayMs = 500;
constexpr int typematicIntervalMs = 92;

struct TypedKeys {
    std::deque<std::vector<std::uint8_t>> keys;
    int codes = 0;  // codes waiting, at most the keyboard buffer's 15
};

// One key (one code, or 0 and the code of an extended key): dropped when the keys waiting
// would pass the 15 codes of the keyboard buffer, as the PC dropped (and beeped at) a key
// typed into a full buffer.
void typeKey(TypedKeys& typed, std::vector<std::uint8_t> codes);
// A run of codes, such as a pad's, split into keys.
void typeCodes(TypedKeys& typed, const std::vector<std::uint8_t>& codes);
void forgetTypedKeys(TypedKeys& typed);
// Moves the next key into the keyboard buffer when that is empty; false when none moved.
bool deliverTypedKey(TypedKeys& typed);
