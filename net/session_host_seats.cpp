// SPDX-License-Identifier: GPL-3.0-or-later
// The host's seats: the guest it races, the guests waiting should that one never be ready,
// the spectators it feeds the key streams, and the strangers it refuses.
#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

#include "net/session_state.h"
#include "platform/runtime_error.h"

namespace netsession {

namespace {

using std::chrono::milliseconds;

constexpr auto spectatorsEvery = milliseconds(20);
// A guest told the set-up must say it is ready within this, or its seat goes to the next one.
constexpr auto readyLimit = std::chrono::seconds(10);
// Messages waiting for one spectator past which it is behind (a second or two of its feed),
// how long it may stay behind (a busy machine or a link's hiccup catches up within it), and
// what may wait for it at the most whatever the time.
constexpr std::size_t spectatorBehindMark = 150;
constexpr auto spectatorBehindLimit = std::chrono::seconds(5);
constexpr std::size_t maxSpectatorBacklog = 5000;

// A long race has dropped keys a spectator joining now would need.
bool keysForgotten() { return s.race.ls.own.forgotten > 0 || s.race.ls.peer.forgotten > 0; }

Spectator* spectatorAt(int peer) {
    for (Spectator& v : s.race.spectators)
        if (v.peer == peer) return &v;
    return nullptr;
}

void seatGuest(int peer) {
    s.peer = peer;
    s.lastHeard = Clock::now();
    if (s.race.setUp) offerSetup();
}

}  // namespace

// Once a peer: a stranger sending message after message gets one answer, not one a message
// (through a relay, answering a flood would make this side the flooder).
void refuse(int peer, LeaveReason why) {
    for (const auto& r : s.refused)
        if (r.first == peer) return;
    send(peer, LeaveMessage{why, 0}, true);
    s.refused.push_back({peer, Clock::now() + std::chrono::seconds(1)});
}

void dropRefused() {
    const Clock::time_point t = Clock::now();
    std::erase_if(s.refused, [&](const auto& r) {
        if (t < r.second) return false;
        transportDrop(r.first);
        return true;
    });
}

void welcomeSpectator(int peer) {
    if (static_cast<int>(s.race.spectators.size()) >= maxSpectators || keysForgotten()) {
        refuse(peer, LeaveReason::Refused);
        return;
    }
    s.race.spectators.push_back({peer});
    send(peer, s.setup, true);
}

void dropSpectator(int peer) {
    std::erase_if(s.race.spectators, [&](const Spectator& v) { return v.peer == peer; });
    std::erase(s.waitingSpectators, peer);
}

void feedSpectators(bool now) {
    const Clock::time_point t = Clock::now();
    if (!now && t - s.lastSpectators < spectatorsEvery) return;
    s.lastSpectators = t;
    const KeyLog* logs[2] = {&s.race.ls.own, &s.race.ls.peer};
    // A spectator that does not read what it is sent (stopped, or its link too slow) costs
    // its own feed only: one that stays behind for seconds, or past the bound, is dropped.
    std::erase_if(s.race.spectators, [t](Spectator& v) {
        const std::size_t waiting = transportWaiting(v.peer);
        if (waiting <= spectatorBehindMark)
            v.behindSince = {};
        else if (v.behindSince == Clock::time_point{})
            v.behindSince = t;
        if (waiting <= maxSpectatorBacklog &&
            (v.behindSince == Clock::time_point{} || t - v.behindSince < spectatorBehindLimit))
            return false;
        transportForget(v.peer);
        return true;
    });
    for (Spectator& v : s.race.spectators) {
        if (!v.ready) continue;
        for (int side = 0; side < 2; ++side) {
            while (logs[side]->through > v.sent[side]) {
                KeysMessage m = keysFrom(*logs[side], static_cast<NetSide>(side), v.sent[side] + 1);
                m.race = s.race.number;
                send(v.peer, m, true);
                v.sent[side] = m.through;
            }
        }
    }
}

// The seat's guest gets the set-up and a deadline to say it is ready.
void offerSetup() {
    send(s.peer, s.setup, true);
    s.readyBy = Clock::now() + readyLimit;
}

void seatNextGuest() {
    if (s.race.started || s.peer >= 0 || s.waitingGuests.empty()) return;
    const int next = s.waitingGuests.front();
    s.waitingGuests.erase(s.waitingGuests.begin());
    seatGuest(next);
}

// A guest that is not ready in time (a stalled or hostile program) would hold the seat for
// ever: it is dropped, and the next guest waiting takes its place.
void checkReady() {
    if (s.race.started || s.peer < 0 || Clock::now() < s.readyBy) return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the guest was not ready within 10 s; its seat goes to the next player\n", programName());
    transportDrop(s.peer);
    s.peer = -1;
    seatNextGuest();
}

void guestReady(const ReadyMessage& ready) {
    std::string why;
    if (!matches(ready.programVersion, ready.dataHash, s.setup.dataHash, why)) {
        send(s.peer, LeaveMessage{LeaveReason::Mismatch, 0}, true);
        failNow(why + "; no race");
    }
    send(s.peer, StartMessage{}, true);
    s.race.started = true;
    for (int g : s.waitingGuests) refuse(g, LeaveReason::Refused);
    s.waitingGuests.clear();
}

void fromOther(int peer, const NetMessage& message) {
    // Only the host hears from anyone but its player: new guests and spectators.
    if (const auto* h = std::get_if<HelloMessage>(&message)) {
        if (h->protocol != netProtocolVersion) {
            refuse(peer, LeaveReason::Mismatch);
        } else if (h->role == NetRole::Guest && s.peer < 0) {
            seatGuest(peer);
        } else if (h->role == NetRole::Guest && !s.race.started && s.race.number == 1 && !spectatorAt(peer)) {
            // The seat's guest is not ready yet: this one is next should it never be.
            if (std::find(s.waitingGuests.begin(), s.waitingGuests.end(), peer) == s.waitingGuests.end())
                s.waitingGuests.push_back(peer);
        } else if (h->role == NetRole::Spectator && !spectatorAt(peer)) {
            // After a race the next one's set-up is what a new spectator needs.
            if (s.race.setUp && !s.race.over)
                welcomeSpectator(peer);
            else
                s.waitingSpectators.push_back(peer);
        } else {
            refuse(peer, LeaveReason::Refused);
        }
    } else if (const auto* r = std::get_if<ReadyMessage>(&message)) {
        Spectator* v = spectatorAt(peer);
        if (!v || v->ready) return;
        if (keysForgotten()) {
            refuse(peer, LeaveReason::Refused);
            dropSpectator(peer);
            return;
        }
        std::string why;
        if (!matches(r->programVersion, r->dataHash, s.setup.dataHash, why)) {
            refuse(peer, LeaveReason::Mismatch);
            dropSpectator(peer);
            return;
        }
        send(peer, StartMessage{}, true);
        v->ready = true;
    }
}

}  // namespace netsession
