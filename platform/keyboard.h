// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer of the race: 15 keys, filled from the window's key events or from the
// key source it is given (a replay's keys).
#pragma once
#include <cstdint>
#include <vector>

class KeySource;

constexpr int keyboardBufferSize = 15;

// Is a key waiting? Never waits.
bool keyPressed();
// Takes one key, waiting for one when none is waiting.
std::uint8_t readKey();

// The console in the window takes the keys typed there with this, not with readKey: the
// dialogue's keys are its answers, never keys of the race. False when none waits.
bool keyboardTakeTyped(std::uint8_t& code);

// A key event: drops the key when 15 are already waiting, or when the source takes no typed keys.
void keyboardPush(std::uint8_t code);
// Whether keys typed into the window reach the buffer at all (a replay's keys come instead).
bool keyboardTakesTyped();
// Closing the window: the race ends as Esc does.
void keyboardRequestQuit();
bool keyboardQuitRequested();
// Safe in a signal handler: the start of the next pass (or a wait for a key, or a look at
// keyboardQuitRequested) requests the quit.
void keyboardQuitFromSignal();

// Called by the race loop at the start of every pass: the source's keys of this pass go into
// the buffer, and the keys read from now on are read in this pass.
void keyboardBeginPass(std::int64_t pass);

// From now on the keys come from this source (platform/key_source.h), which the caller keeps
// until it gives another; resetKeyboard gives typedKeys() back.
void keyboardUseSource(KeySource& source);

// A lockstep layer's hands on the buffer (network play). keyboardTakeWaiting takes every key
// waiting, the source's keys of this pass included, without noting them in a recording: they are
// this side's keys, sent to the other side. keyboardPutKey puts a key the race agreed on into
// the buffer whatever the keys' source; the pass reads and records it as any key.
std::vector<std::uint8_t> keyboardTakeWaiting();
void keyboardPutKey(std::uint8_t code);

void resetKeyboard();
