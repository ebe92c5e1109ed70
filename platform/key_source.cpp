// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the window, of a replay and of a recording.
#include "platform/key_source.h"

KeySource& typedKeys() {
    static KeySource typed;
    return typed;
}

bool ScriptedKeys::keyDue(std::int64_t pass, std::uint8_t& code) {
    if (next_ >= keys_.size() || keys_[next_].pass > pass) return false;
    code = keys_[next_++].code;
    return true;
}

bool ScriptedKeys::nextKey(std::uint8_t& code) {
    if (next_ >= keys_.size()) return false;
    code = keys_[next_++].code;
    return true;
}

void KeyRecording::keyRead(std::int64_t pass, std::uint8_t code, bool waited) {
    // A key that was not waiting comes after the pass's poll found the buffer empty: it is
    // filed under the next pass, so that a replay of the recording takes it by this same
    // waiting read. Filed under this pass, it would be waiting at the poll, and a 0 among
    // those keys would send the replay's waiting read to the key after it.
    into_.push_back({waited ? pass + 1 : pass, code});
    inner_.keyRead(pass, code, waited);
}
