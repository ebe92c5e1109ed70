// The keyboard buffer and its two sources (window events, demo script).
#include "platform/keyboard.h"

#include <array>
#include <cstddef>

#include "platform/video.h"

namespace {

struct KeyboardState {
    std::array<std::uint8_t, keyboardBufferSize> ring{};
    int head = 0;
    int count = 0;
    bool quit = false;
    bool scripted = false;
    std::vector<ScriptedKey> script;
    std::size_t nextScripted = 0;
    std::int64_t pass = 0;
    std::int64_t exhaustedPass = -1;   // pass in which the demo's last key was read
    bool recording = false;
    std::vector<RecordedKey> recorded;
};

KeyboardState kb;

std::uint8_t take() {
    const std::uint8_t code = kb.ring[static_cast<std::size_t>(kb.head)];
    kb.head = (kb.head + 1) % keyboardBufferSize;
    --kb.count;
    return code;
}

void note(std::uint8_t code) {
    if (kb.recording) kb.recorded.push_back({kb.pass, code});
}

}  // namespace

void keyboardPush(std::uint8_t code) {
    if (kb.count >= keyboardBufferSize) return;
    kb.ring[static_cast<std::size_t>((kb.head + kb.count) % keyboardBufferSize)] = code;
    ++kb.count;
}

void keyboardRequestQuit() {
    kb.quit = true;
    kb.head = 0;
    kb.count = 0;
    keyboardPush(27);
}

bool keyboardQuitRequested() { return kb.quit; }

void keyboardBeginPass(std::int64_t pass) {
    kb.pass = pass;
    if (!kb.scripted) return;
    while (kb.nextScripted < kb.script.size() && kb.script[kb.nextScripted].pass <= pass) {
        if (kb.count >= keyboardBufferSize) break;  // the rest follows as the poll drains the buffer
        keyboardPush(kb.script[kb.nextScripted++].code);
    }
    // A demo whose keys are used up ends its race at the next pass as if Esc had been pressed,
    // so a replay can never run forever.
    if (kb.nextScripted >= kb.script.size() && kb.count == 0 && pass > kb.exhaustedPass && !kb.quit)
        keyboardRequestQuit();
}

bool KeyPressed() {
    if (kb.count > 0) return true;
    if (kb.scripted && kb.nextScripted < kb.script.size() && kb.script[kb.nextScripted].pass <= kb.pass) {
        keyboardPush(kb.script[kb.nextScripted++].code);
        return true;
    }
    // Window events reach the buffer when the pace pumps them, once a frame at least.
    return false;
}

std::uint8_t ReadKey() {
    if (kb.count == 0 && kb.scripted) {
        // A read that must wait takes the next key of the demo, whatever its pass.
        if (kb.nextScripted < kb.script.size()) {
            keyboardPush(kb.script[kb.nextScripted++].code);
        } else {
            keyboardRequestQuit();
        }
    }
    while (kb.count == 0) {
        if (videoKind() == VideoKind::Headless) {
            keyboardRequestQuit();
            break;
        }
        videoWaitEvents(10);
        videoPresent();
    }
    const std::uint8_t code = take();
    if (kb.scripted && kb.nextScripted >= kb.script.size() && kb.exhaustedPass < 0) kb.exhaustedPass = kb.pass;
    note(code);
    return code;
}

void keyboardUseScript(std::vector<ScriptedKey> keys) {
    kb.scripted = true;
    kb.script = std::move(keys);
    kb.nextScripted = 0;
}

void keyboardStartRecording() {
    kb.recording = true;
    kb.recorded.clear();
}

const std::vector<RecordedKey>& keyboardRecording() { return kb.recorded; }

void resetKeyboard() { kb = KeyboardState{}; }
