// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of received keys in front of the keyboard buffer.
#include "platform/typed_keys.h"

#include "platform/keyboard.h"

// Queues whole keys and hands them on one at a time, with codes kept equal to the summed sizes of
// the queued keys so that the limit check needs no walk through the queue.
void typeKey(TypedKeys& typed, std::vector<std::uint8_t> codes) {
    const int n = static_cast<int>(codes.size());
    if (n == 0 || typed.codes + n > keyboardBufferSize) return;
    typed.codes += n;
    typed.keys.push_back(std::move(codes));
}

void typeCodes(TypedKeys& typed, const std::vector<std::uint8_t>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // A 0 that ends the run has no partner and is queued as a key of its own.
        if (codes[i] == 0 && i + 1 < codes.size()) {
            typeKey(typed, {0, codes[i + 1]});
            ++i;
        } else {
            typeKey(typed, {codes[i]});
        }
    }
}

void forgetTypedKeys(TypedKeys& typed) { typed = TypedKeys{}; }

bool deliverTypedKey(TypedKeys& typed) {
    // Waiting until the buffer is empty keeps two keys from landing together.
    if (typed.keys.empty() || keyPressed()) return false;
    for (std::uint8_t c : typed.keys.front()) keyboardPush(c);
    typed.codes -= static_cast<int>(typed.keys.front().size());
    typed.keys.pop_front();
    return true;
}
