// SPDX-License-Identifier: GPL-3.0-or-later
// The lockstep key exchange: each side settles its own keys some passes ahead, sends every
// settled pass the other side has not yet acknowledged in each key message (so one lost
// message costs nothing), and a pass runs only when both sides' keys for it are in.
#pragma once
#include <cstdint>
#include <vector>

#include "net/messages.h"

// The most passes an input delay covers: --net-delay's 10 s of race time at 1 ms a pass.
constexpr std::int64_t maxDelayPasses = 10'000;
// How far past our own settled passes the peer's settled passes may reach. It settles at most
// the delay past the pass it is about to run (one pass more for a key typed when that pass was
// settled already), and it runs no pass before it holds our keys of the pass before.
constexpr std::int64_t maxPeerLead = maxDelayPasses + 2;

// One side's keys: every pass up to `through` is settled; only passes with keys are stored,
// and of those only the ones after `forgotten` (the passes both sides have run may go).
struct KeyLog {
    std::vector<PassKeys> entries;  // passes in increasing order
    std::int64_t through = 0;
    std::int64_t forgotten = 0;
};

// The keys of a settled pass (none for most passes).
const std::vector<NetKey>& keysAt(const KeyLog& log, std::int64_t pass);
// Settles the passes after log.through up to through; keys (if any) go to the first of them.
void settle(KeyLog& log, std::int64_t through, const std::vector<NetKey>& keys);

struct Lockstep {
    NetSide ownSide = NetSide::Host;
    KeyLog own;
    KeyLog peer;
    std::int64_t peerAck = 0;  // through which pass the peer holds our keys
};

// A message of this log's passes from first on, as many as fit (a spectator's copy).
KeysMessage keysFrom(const KeyLog& log, NetSide side, std::int64_t first);
// The key message to send now: our passes from the peer's acknowledgement on, as many as fit.
KeysMessage nextKeysMessage(const Lockstep& ls);
// Takes in a key message of the peer's. Passes already held are kept as they were; a message
// that starts past a gap (the one before it was lost) gives only its acknowledgement. Returns
// false when the message acknowledges passes we never sent, or settles passes further ahead
// of ours than any input delay would.
bool acceptKeys(Lockstep& ls, const KeysMessage& m);
// Appends a received message's keys to a log that must hold every pass before them (the
// spectator's copy of a player's stream): false when the message starts past a gap.
bool appendKeys(KeyLog& log, const KeysMessage& m);

// Drops the keys of the passes through `through`: a message or keysAt may no longer ask for them.
void forgetKeys(KeyLog& log, std::int64_t through);

// How many passes the input delay covers, from what recent passes cost in race time.
std::int64_t delayInPasses(int delayMs, double msPerPass);
