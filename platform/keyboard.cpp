// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer, filled by window events and by its key source.
#include "platform/keyboard.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <limits>

#include "platform/backend.h"
#include "platform/key_source.h"

namespace {

// An extended key is one key of the fifteen, as in the BIOS buffer, but two codes in the ring:
// its 0 and its scan code (marked secondHalf). It is kept or dropped whole, never split, so a
// full buffer cannot leave a 0 whose read would swallow the next key typed.
constexpr int ringSize = 2 * keyboardBufferSize;

struct KeyboardState {
    std::array<std::uint8_t, ringSize> ring{};
    std::array<bool, ringSize> secondHalf{};
    int head = 0;
    int count = 0;             // codes in the ring
    int keys = 0;              // keys holding a place: an extended one until its scan code is read
    bool halfOpen = false;     // the last code kept was a 0: the next code is its scan code
    bool halfDropped = false;  // the last code dropped was a 0: its scan code goes too
    bool quit = false;
    KeySource* source = &typedKeys();
    std::int64_t pass = 0;
    std::int64_t exhaustedPass = -1;  // pass in which the source's last key was read
};

KeyboardState kb;
// Set by a signal handler: the race ends as Esc does at the next look at the keyboard.
volatile std::sig_atomic_t quitBySignal = 0;

void takeSignalQuit() {
    if (quitBySignal && !kb.quit) keyboardRequestQuit();
}

std::uint8_t take() {
    const std::uint8_t code = kb.ring[static_cast<std::size_t>(kb.head)];
    const bool second = kb.secondHalf[static_cast<std::size_t>(kb.head)];
    kb.head = (kb.head + 1) % ringSize;
    --kb.count;
    // An extended key leaves the buffer with its scan code; its 0 alone still holds its place.
    if (second || code != 0) --kb.keys;
    return code;
}

void put(std::uint8_t code) {
    bool second = false;
    if (kb.halfDropped) {
        kb.halfDropped = false;
        return;
    }
    if (kb.halfOpen) {
        kb.halfOpen = false;
        second = true;
    } else if (kb.keys >= keyboardBufferSize) {
        kb.halfDropped = code == 0;
        return;
    } else {
        ++kb.keys;
        kb.halfOpen = code == 0;
    }
    const auto at = static_cast<std::size_t>((kb.head + kb.count) % ringSize);
    kb.ring[at] = code;
    kb.secondHalf[at] = second;
    ++kb.count;
}

}  // namespace

void keyboardPush(std::uint8_t code) {
    if (kb.source->takesTyped()) put(code);
}

bool keyboardTakesTyped() { return kb.source->takesTyped(); }

void keyboardRequestQuit() {
    kb.quit = true;
    kb.head = 0;
    kb.count = 0;
    kb.keys = 0;
    kb.halfOpen = false;
    kb.halfDropped = false;
    put(27);
}

bool keyboardQuitRequested() {
    // A wait outside the passes (a host waiting for its player) looks here alone.
    takeSignalQuit();
    return kb.quit;
}

void keyboardQuitFromSignal() { quitBySignal = 1; }

void keyboardBeginPass(std::int64_t pass) {
    kb.pass = pass;
    takeSignalQuit();
    // The source's keys due by this pass, as many as the buffer holds: the rest follows as the
    // poll drains it.
    std::uint8_t code = 0;
    while ((kb.keys < keyboardBufferSize || kb.halfOpen) && kb.source->keyDue(pass, code)) put(code);
    // A source whose keys are used up ends its race at the next pass as if Esc had been
    // pressed, so a replay can never run forever.
    if (kb.source->usedUp() && kb.count == 0 && pass > kb.exhaustedPass && !kb.quit) keyboardRequestQuit();
}

// A signal's quit is taken at the start of a pass, not here: a network race's backend takes
// the keys of the pass right after that, and hands the quit on to the other side as Esc.
bool keyPressed() {
    if (kb.count > 0) return true;
    if (std::uint8_t code = 0; kb.source->keyDue(kb.pass, code)) {
        put(code);
        return true;
    }
    // Window events reach the buffer when the pace pumps them, once a frame at least.
    return false;
}

std::uint8_t readKey() {
    const bool waited = kb.count == 0;
    if (kb.count == 0) {
        // A read that must wait takes the source's next key, whatever its pass.
        if (std::uint8_t code = 0; kb.source->nextKey(code)) {
            put(code);
        } else if (kb.source->usedUp()) {
            keyboardRequestQuit();
        }
    }
    while (kb.count == 0) {
        takeSignalQuit();
        if (kb.count > 0) break;
        // Headless no key can ever come: the wait ends the race as Esc does.
        if (!backendWaitEvents(10)) {
            keyboardRequestQuit();
            break;
        }
        backendPresent();
    }
    const std::uint8_t code = take();
    if (kb.source->usedUp() && kb.exhaustedPass < 0) kb.exhaustedPass = kb.pass;
    kb.source->keyRead(kb.pass, code, waited);
    return code;
}

bool keyboardTakeTyped(std::uint8_t& code) {
    if (kb.count == 0) return false;
    code = take();
    return true;
}

void keyboardUseSource(KeySource& source) { kb.source = &source; }

std::vector<std::uint8_t> keyboardTakeWaiting() {
    std::vector<std::uint8_t> codes;
    while (keyPressed()) codes.push_back(take());
    // The keys are taken ahead of the passes that read them, and the race ends by the keys
    // both sides agreed on: a demo used up so ends nothing by itself (nor asks to close the
    // window, which would leave the results no choice).
    if (kb.source->usedUp()) kb.exhaustedPass = std::numeric_limits<std::int64_t>::max();
    return codes;
}

void keyboardPutKey(std::uint8_t code) { put(code); }

void resetKeyboard() {
    kb = KeyboardState{};
    quitBySignal = 0;
}
