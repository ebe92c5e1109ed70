// SPDX-License-Identifier: GPL-3.0-or-later
// The race's passes in a network race. At the start of every pass this side's keys are taken
// out of the keyboard buffer, settled for a pass some race time ahead and sent; the pass
// waits for the other side's keys of it, and the keys of both go into the buffer in the same
// order on both machines. Every 32 passes both sides compare a hash of the race.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/race_loop.h"
#include "net/race_hash.h"
#include "net/session_state.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"

namespace netsession {

namespace {

using std::chrono::milliseconds;

constexpr auto silenceLimit = std::chrono::seconds(5);
// A player whose page the browser hides cannot keep the pace (its timers are throttled): the
// race waits for it to show again this long, then ends as for a lost player.
constexpr auto hiddenLimit = std::chrono::seconds(30);
constexpr auto keysEvery = milliseconds(4);
constexpr std::size_t maxQueuedKeys = 1000;
// Our oldest hash the other side has not answered may be this far behind: race time runs at
// most a pass a ms, so these are more than half a minute of racing past the largest delay,
// longer than ENet resends a hash before it gives the link up.
constexpr std::int64_t hashLagLimit = maxDelayPasses + 1024 * hashEvery;
// A key log this long drops the passes both sides have run (a spectator joining later is
// refused then: it would need them all). Below it, a race of hours keeps everything.
constexpr std::size_t keptKeyEntries = 1 << 16;

// A peer whose hashes fall far behind ours is never checked: that is a desync as well.
void checkHashLag(std::int64_t pass) {
    if (s.race.ending || s.race.ownHashes.empty() || pass - s.race.ownHashes.begin()->first <= hashLagLimit) return;
    const std::int64_t oldest = s.race.ownHashes.begin()->first;
    endRace(std::string(sideName()) + "'s race hashes fall far behind; desync at pass " + std::to_string(oldest));
    send(s.peer, LeaveMessage{LeaveReason::Desync, oldest}, true);
}

// A long race drops the keys both sides have run and every spectator has been sent: ours once
// the other side holds them, the other side's once run here.
void forgetRunKeys(std::int64_t pass) {
    std::int64_t through[2] = {std::min(pass, s.race.ls.peerAck), pass};
    for (const Spectator& v : s.race.spectators)
        for (int side = 0; side < 2 && v.ready; ++side) through[side] = std::min(through[side], v.sent[side]);
    KeyLog* logs[2] = {&s.race.ls.own, &s.race.ls.peer};
    for (int i = 0; i < 2; ++i)
        if (logs[i]->entries.size() > keptKeyEntries) forgetKeys(*logs[i], through[i]);
}

// This side's keys: the arrows and Esc, nothing else reaches the other side.
std::vector<NetKey> localKeys() {
    std::vector<NetKey> keys;
    std::vector<std::uint8_t> codes = std::move(s.race.held);
    s.race.held.clear();
    for (std::uint8_t code : keyboardTakeWaiting()) codes.push_back(code);
    for (std::uint8_t code : codes) {
        if (s.race.pendingZero) {
            s.race.pendingZero = false;
            if (code == 75) keys.push_back(NetKey::Left);
            if (code == 77) keys.push_back(NetKey::Right);
        } else if (code == 0) {
            s.race.pendingZero = true;
        } else if (code == 27) {
            keys.push_back(NetKey::Esc);
        }
    }
    return keys;
}

// The codes a player's key gives in the buffer: the host steers car 1 with the arrows, the
// guest's arrows steer car 2 as a and d do on one keyboard.
std::vector<std::uint8_t> codesOf(NetSide side, NetKey key) {
    if (key == NetKey::Esc) return {27};
    if (side == NetSide::Host) return {0, static_cast<std::uint8_t>(key == NetKey::Left ? 75 : 77)};
    return {static_cast<std::uint8_t>(key == NetKey::Left ? 'a' : 'd')};
}

// The agreed keys of a pass join the queue, the host's first; the buffer gets one key a pass,
// as a window delivers them, so two keys of one pass are both read.
// A player cannot press keys faster than one a pass for long; a peer that sends up to four a
// pass, pass after pass, would grow the queue without end. Every side holds the same queue,
// so every side ends the race at the same pass.
void deliver(std::int64_t pass, const KeyLog& host, const KeyLog& guest) {
    for (NetKey k : keysAt(host, pass)) s.race.queue.push_back(codesOf(NetSide::Host, k));
    for (NetKey k : keysAt(guest, pass)) s.race.queue.push_back(codesOf(NetSide::Guest, k));
    if (s.race.queue.size() > maxQueuedKeys)
        endRace("the players' keys come faster than one a pass (" + std::to_string(s.race.queue.size()) +
                " wait); the race ends");
    if (s.race.queue.empty()) return;
    for (std::uint8_t c : s.race.queue.front()) keyboardPutKey(c);
    s.race.queue.pop_front();
}

// ---- the pass

// A hidden page is not silent: it is slow, within its own limit.
bool silent() { return s.race.hostEnded == 0 && !s.peerHidden && Clock::now() - s.lastHeard > silenceLimit; }

void handshake() {
    if (s.role == Role::Host)
        hostHandshake();
    else
        guestHandshake();
    s.lastHeard = Clock::now();
    s.race.delay = delayInPasses(s.opt.delayMs, s.race.msPerPass);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(),
                 s.role == Role::Host    ? "a player joined; the race begins"
                 : s.role == Role::Guest ? "the race begins"
                                         : "the race is on; catching up");
    // The first passes are settled empty: keys typed now take effect after the input delay.
    if (s.role != Role::Spectator) settle(s.race.ls.own, s.race.delay, {});
}

void beginPass(std::int64_t pass) {
    s.passes.begin(pass);
    if (pass == 1) handshake();
    const std::vector<NetKey> keys = localKeys();
    if (s.role == Role::Spectator) {
        // A viewer's Esc ends its own view only.
        if (std::find(keys.begin(), keys.end(), NetKey::Esc) != keys.end()) s.race.ending = true;
    } else if (!s.race.ending) {
        std::int64_t through = std::max(pass + s.race.delay, s.race.ls.own.through);
        if (!keys.empty() && through == s.race.ls.own.through) ++through;
        settle(s.race.ls.own, through, keys);
        if (!keys.empty()) sendKeys(true);
    }
    service(0);
    sendKeys(false);
    if (s.role == Role::Host) feedSpectators(false);

    auto have = [&] {
        if (s.role == Role::Spectator) return watchedThrough() >= pass;
        return s.race.ls.peer.through >= pass;
    };
    bool waited = false;
    while (!s.race.ending && !have()) {
        if (s.role == Role::Spectator && s.race.hostEnded > 0) break;
        if (!waited) sendKeys(true);
        waited = true;
        service(1);
        sendKeys(false);
        keepWindow();
        if (s.race.peerGone) endRace(std::string(sideName()) + " left; the race ends at pass " + std::to_string(pass));
        if (silent()) {
            endRace(std::string("no word from ") + sideName() + " for 5 s; the race ends at pass " +
                    std::to_string(pass));
            transportForget(s.peer);
            s.peer = -1;
        }
        if (s.peerHidden && Clock::now() - s.hiddenSince > hiddenLimit) {
            endRace("the other player's page stayed hidden for 30 s; the race ends at pass " + std::to_string(pass));
            transportForget(s.peer);
            s.peer = -1;
        }
    }
    if (s.race.ending || !have()) {
        keyboardTakeWaiting();
        keyboardPutKey(27);
        return;
    }
    // What the window brought while this pass waited is not for this pass: read now, on this
    // side alone, it would race apart from the other side.
    if (waited)
        for (std::uint8_t code : keyboardTakeWaiting()) s.race.held.push_back(code);
    if (s.role == Role::Spectator)
        deliver(pass, s.race.watched[0], s.race.watched[1]);
    else if (s.role == Role::Host)
        deliver(pass, s.race.ls.own, s.race.ls.peer);
    else
        deliver(pass, s.race.ls.peer, s.race.ls.own);
    if (s.role == Role::Spectator && s.race.hostEnded > 0 && pass >= s.race.hostEnded) keyboardPutKey(27);
}

void endPass(int turns) {
    const std::int64_t pass = raceLoop.pass;
    const double cost = paceMsPerPass + paceMsPerTurn * std::max(0, turns);
    s.race.msPerPass += (cost - s.race.msPerPass) / 32.0;
    s.race.delay = delayInPasses(s.opt.delayMs, s.race.msPerPass);
    if (s.role != Role::Spectator && pass % hashEvery == 0 && !s.race.ending) {
        const std::uint64_t h = stateHash(pass);
        s.race.ownHashes[pass] = h;
        send(s.peer, StateMessage{pass, h}, true);
        compareHashes();
        checkHashLag(pass);
    }
    if (s.role != Role::Spectator) forgetRunKeys(pass);
    // A spectator far behind races the passes it missed unpaced and unseen.
    if (s.role == Role::Spectator) {
        const std::int64_t ahead = watchedThrough() - pass;
        if (ahead > 2 * s.race.delay + 8) return;
    }
    s.passes.end(turns);
}

}  // namespace

void sendKeys(bool now) {
    if (s.peer < 0 || s.role == Role::Spectator) return;
    const Clock::time_point t = Clock::now();
    if (!now && t - s.lastKeys < keysEvery) return;
    s.lastKeys = t;
    KeysMessage m = nextKeysMessage(s.race.ls);
    m.race = s.race.number;
    send(s.peer, m, false);
}

void compareHashes() {
    for (auto it = s.race.peerHashes.begin(); it != s.race.peerHashes.end();) {
        const auto own = s.race.ownHashes.find(it->first);
        if (own == s.race.ownHashes.end()) {
            ++it;
            continue;
        }
        if (own->second != it->second) {
            endRace("desync at pass " + std::to_string(it->first));
            send(s.peer, LeaveMessage{LeaveReason::Desync, it->first}, true);
        }
        s.race.ownHashes.erase(s.race.ownHashes.begin(), std::next(own));
        it = s.race.peerHashes.erase(it);
    }
}

PassHooks wrapPasses(const PassHooks& race) {
    s.passes = race;
    return {.begin = beginPass, .end = endPass};
}

}  // namespace netsession
