// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer of the race: 15 keys, filled from the window's key events or, in a
// replay, from the demo's key lines.
#pragma once
#include <cstdint>
#include <vector>

constexpr int keyboardBufferSize = 15;

struct ScriptedKey {
    std::int64_t pass;  // the pass whose poll finds this key waiting
    std::uint8_t code;
};

struct RecordedKey {
    std::int64_t pass;
    std::uint8_t code;
};

// Is a key waiting? Never waits.
bool keyPressed();
// Takes one key, waiting for one when none is waiting.
std::uint8_t readKey();

// The console in the window takes the keys typed there with this, not with readKey: the
// dialogue's keys are its answers, never keys of the race. False when none waits.
bool keyboardTakeTyped(std::uint8_t& code);

// A key event: drops the key when 15 are already waiting.
void keyboardPush(std::uint8_t code);
// Closing the window: the race ends as Esc does.
void keyboardRequestQuit();
bool keyboardQuitRequested();
// Safe in a signal handler: the start of the next pass (or a wait for a key, or a look at
// keyboardQuitRequested) requests the quit.
void keyboardQuitFromSignal();

// Called by the race loop at the start of every pass: a replay puts the keys of this pass
// into the buffer, a recording notes the pass for the keys read in it.
void keyboardBeginPass(std::int64_t pass);

// Replay: the keys come from this list instead of the window.
void keyboardUseScript(std::vector<ScriptedKey> keys);
// The demo's keys are done with (its race is over): keys typed in the window count again.
void keyboardEndScript();
// Recording: every key read is noted with its pass; a key the read had to wait for (none was
// waiting) with the next pass, where a replay's waiting read finds it again.
void keyboardStartRecording();
const std::vector<RecordedKey>& keyboardRecording();

// A lockstep layer's hands on the buffer (network play). keyboardTakeWaiting takes every key
// waiting, a replay's keys of this pass included, without noting them in a recording: they are
// this side's keys, sent to the other side. keyboardPutKey puts a key the race agreed on into
// the buffer whatever the keys' source; the pass reads and records it as any key.
std::vector<std::uint8_t> keyboardTakeWaiting();
void keyboardPutKey(std::uint8_t code);

void resetKeyboard();
