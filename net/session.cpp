// SPDX-License-Identifier: GPL-3.0-or-later
// The network race. It wraps the race's passes: at the start of every pass it takes this
// side's keys out of the keyboard buffer, settles them for a pass some race time ahead, sends
// them, waits for the other side's keys of this pass and puts the keys of both into the
// buffer in the same order on both machines. Every 32 passes both sides compare a hash of the
// race. The host sends the guest and spectators everything else the race depends on.
#include "net/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "core/answers.h"
#include "core/edition.h"
#include "core/track_files.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/program.h"
#include "game/race_loop.h"
#include "game/time_trial.h"
#ifndef __EMSCRIPTEN__
#include "net/local_addresses.h"
#endif
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/race_hash.h"
#include "net/relay_client.h"
#include "net/relay_protocol.h"
#ifndef __EMSCRIPTEN__
#ifdef DUORACE_NET_WEBSOCKET
#include "net/site_server.h"
#endif
#endif
#include "net/transport.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/game_folders.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/window_console.h"

#ifndef DUORACE_VERSION
#define DUORACE_VERSION "1.0.0"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto silenceLimit = std::chrono::seconds(5);
// A player whose page the browser hides cannot keep the pace (its timers are throttled): the
// race waits for it to show again this long, then ends as for a lost player.
constexpr auto hiddenLimit = std::chrono::seconds(30);
constexpr auto connectTimeoutMs = 10000;
constexpr auto keysEvery = milliseconds(4);
constexpr auto spectatorsEvery = milliseconds(20);
constexpr auto frameEvery = milliseconds(16);
constexpr auto lingerLimit = std::chrono::seconds(2);
constexpr auto rematchAnswerLimit = std::chrono::seconds(10);
constexpr std::int64_t hashEvery = 32;
constexpr std::size_t maxQueuedKeys = 1000;
// Our oldest hash the other side has not answered may be this far behind: race time runs at
// most a pass a ms, so these are more than half a minute of racing past the largest delay,
// longer than ENet resends a hash before it gives the link up.
constexpr std::int64_t hashLagLimit = maxDelayPasses + 1024 * hashEvery;
// A key log this long drops the passes both sides have run (a spectator joining later is
// refused then: it would need them all). Below it, a race of hours keeps everything.
constexpr std::size_t keptKeyEntries = 1 << 16;
// A guest told the set-up must say it is ready within this, or its seat goes to the next one.
constexpr auto readyLimit = std::chrono::seconds(10);
constexpr int maxSpectators = 8;
// Messages waiting for one spectator, about three seconds of its feed.
constexpr std::size_t maxSpectatorBacklog = 150;
// ENet peers: the guest, the spectators and a few more to refuse politely.
constexpr int peerSlots = 1 + maxSpectators + 4;

enum class Role { Host, Guest, Spectator };

struct Spectator {
    int peer = -1;
    bool ready = false;
    std::int64_t sent[2] = {0, 0};  // through which pass each stream went out
};

struct Session {
    NetOptions opt;
    Role role = Role::Host;
    Backend inner{};
    PassHooks passes{};  // the race's own, which these wrap
    Lockstep ls;
    int peer = -1;                   // the other player; a spectator's host
    Clock::time_point readyBy{};     // the host: when its guest's seat goes to the next one
    std::vector<int> waitingGuests;  // the host: said hello while the seat was taken
    Clock::time_point lastHeard{};
    bool setUp = false;  // the host: its set-up is done, setup holds it
    bool started = false;
    SetupMessage setup;
    std::vector<Spectator> spectators;
    std::vector<int> waitingSpectators;  // said hello before the host's set-up was done
    // Peers told why they are refused: they part themselves, or are dropped a second later
    // (a parting at once could overtake the message on a link that reorders).
    std::vector<std::pair<int, Clock::time_point>> refused;
    KeyLog watched[2];                            // a spectator's copies of both players' streams
    std::int64_t hostEnded = 0;                   // a spectator: the pass at which the host's race ended
    std::deque<std::vector<std::uint8_t>> queue;  // agreed keys not yet delivered, one a pass
    // Local keys that reached the buffer while a pass waited for the other side's keys (a
    // window closed then puts its Esc there): they are the next pass's own keys.
    std::vector<std::uint8_t> held;
    bool pendingZero = false;  // a local extended key cut after its 0
    std::map<std::int64_t, std::uint64_t> ownHashes, peerHashes;
    bool ending = false;    // the race ends at the next pass (desync, lost peer, bad message)
    bool failed = false;    // exit code 5 at the end
    std::string failure;    // why, for the text screen after the results
    bool over = false;      // the race has ended: the other side may leave
    bool peerGone = false;  // the other side left during the race
    double msPerPass = paceMsPerPass + 4 * paceMsPerTurn;
    std::int64_t delay = 1;
    Clock::time_point lastKeys{}, lastSpectators{}, lastFrame{};
    // The host's pump during its dialogue.
    std::thread pump;
    std::atomic<bool> pumping{false};
    std::vector<TransportEvent> pumped;
    // Races again after the results (the window's console): which race this is, what the
    // other player said, and whether the results' wait for a key is on.
    std::uint32_t race = 1;
    bool rematchAsked = false;  // the other player asked for or agreed to race number race + 1
    bool peerQuit = false;      // the other player ended the game after the results
    bool choosing = false;
    bool choiceGiven = false;
    bool nextSetUp = false;   // the guest, a spectator: the host's set-up of the next race is in
    bool ownHidden = false;   // this page is hidden, and the other player was told
    bool peerHidden = false;  // the other player's page is hidden
    Clock::time_point hiddenSince{};
};

Session s;

const char* sideName() { return s.role == Role::Host ? "the guest" : "the host"; }

void send(int peer, const NetMessage& m, bool reliable) { transportSend(peer, encodeMessage(m), reliable); }

[[noreturn]] void failNow(const std::string& message) {
    transportFlush();
    transportClose();
    fatalError(netFailureExit, message);
}

// A fault before the race was reported when it was found.
[[noreturn]] void quitBeforeRace() {
    transportFlush();
    transportClose();
    quietExit(netFailureExit);
}

// The race ends at the next pass on this side, with a message now and exit code 5 at the end.
void endRace(const std::string& message) {
    if (s.ending) return;
    s.ending = true;
    s.failed = true;
    s.failure = message;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(), message.c_str());
}

// ---- what the host sends

// The named track as the host's own set-up read it: a regular file along the game's search
// path, the bytes a track holds at most.
std::vector<std::uint8_t> trackBytes(const std::string& name, bool& present) {
    present = false;
    std::vector<std::uint8_t> bytes;
    if (name.find('\0') != std::string::npos) return bytes;
    const int fd = ::open(findGameFile(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        present = true;
        bytes.resize(trackFileBytes);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return bytes;
}

// The named track's bytes as this side's set-up would take them: "" when they make a track,
// else what is wrong with them (as readNamedTrack says it).
std::string trackFault(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < static_cast<std::size_t>(trackFileBytes))
        return "it is shorter than a track's " + std::to_string(trackFileBytes) + " bytes";
    auto track = std::make_unique<Track>();
    decodeTrack(bytes.data(), bytes.size(), *track);
    return checkTrack(*track, edition->viewCount, edition->views[0].rowsAbove);
}

void buildSetup() {
    SetupMessage& m = s.setup;
    m.programVersion = DUORACE_VERSION;
    const auto& seeds = randomSeedsUsed();
    for (std::size_t i = 0; i < 2 && i < seeds.size(); ++i) m.seeds[i] = seeds[i];
    m.answers = answers;
    m.timeTrial = raceLoop.timeTrial;
    m.laps = raceLoop.timeTrial ? raceLoop.lapsToWin : std::int16_t{0};
    if (!answers.trackName.empty()) m.trackBytes = trackBytes(answers.trackName + ".ort", m.trackPresent);
    // A track this side refused (it races on the default track) is one the guest must not
    // have either: the guest refuses a host's track it cannot use.
    if (m.trackPresent && !trackFault(m.trackBytes).empty()) {
        m.trackPresent = false;
        m.trackBytes.clear();
    }
    m.dataHash = startHash();
    s.setUp = true;
}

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

// A long race has dropped keys a spectator joining now would need.
bool keysForgotten() { return s.ls.own.forgotten > 0 || s.ls.peer.forgotten > 0; }

void welcomeSpectator(int peer) {
    if (static_cast<int>(s.spectators.size()) >= maxSpectators || keysForgotten()) {
        refuse(peer, LeaveReason::Refused);
        return;
    }
    s.spectators.push_back({peer});
    send(peer, s.setup, true);
}

Spectator* spectatorAt(int peer) {
    for (Spectator& v : s.spectators)
        if (v.peer == peer) return &v;
    return nullptr;
}

void dropSpectator(int peer) {
    std::erase_if(s.spectators, [&](const Spectator& v) { return v.peer == peer; });
    std::erase(s.waitingSpectators, peer);
}

void feedSpectators(bool now) {
    const Clock::time_point t = Clock::now();
    if (!now && t - s.lastSpectators < spectatorsEvery) return;
    s.lastSpectators = t;
    const KeyLog* logs[2] = {&s.ls.own, &s.ls.peer};
    // A spectator that does not read what it is sent (stopped, or its link too slow) costs
    // its own feed only: what waits for it is bounded, and past that it is dropped.
    std::erase_if(s.spectators, [](const Spectator& v) {
        if (transportWaiting(v.peer) <= maxSpectatorBacklog) return false;
        transportForget(v.peer);
        return true;
    });
    for (Spectator& v : s.spectators) {
        if (!v.ready) continue;
        for (int side = 0; side < 2; ++side) {
            while (logs[side]->through > v.sent[side]) {
                KeysMessage m = keysFrom(*logs[side], static_cast<NetSide>(side), v.sent[side] + 1);
                m.race = s.race;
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

void seatGuest(int peer) {
    s.peer = peer;
    s.lastHeard = Clock::now();
    if (s.setUp) offerSetup();
}

void seatNextGuest() {
    if (s.started || s.peer >= 0 || s.waitingGuests.empty()) return;
    const int next = s.waitingGuests.front();
    s.waitingGuests.erase(s.waitingGuests.begin());
    seatGuest(next);
}

// A guest that is not ready in time (a stalled or hostile program) would hold the seat for
// ever: it is dropped, and the next guest waiting takes its place.
void checkReady() {
    if (s.started || s.peer < 0 || Clock::now() < s.readyBy) return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the guest was not ready within 10 s; its seat goes to the next player\n", programName());
    transportDrop(s.peer);
    s.peer = -1;
    seatNextGuest();
}

// ---- messages

// The other side's program version and start hash against this side's.
bool matches(const std::string& version, std::uint64_t theirs, std::uint64_t ours, std::string& why) {
    if (version != DUORACE_VERSION) {
        why = "the other side runs duorace " + version + ", this is " + DUORACE_VERSION;
        return false;
    }
    if (theirs != ours) {
        why = "the other side's pictures or tracks differ from these";
        return false;
    }
    return true;
}

void compareHashes() {
    for (auto it = s.peerHashes.begin(); it != s.peerHashes.end();) {
        const auto own = s.ownHashes.find(it->first);
        if (own == s.ownHashes.end()) {
            ++it;
            continue;
        }
        if (own->second != it->second) {
            endRace("desync at pass " + std::to_string(it->first));
            send(s.peer, LeaveMessage{LeaveReason::Desync, it->first}, true);
        }
        s.ownHashes.erase(s.ownHashes.begin(), std::next(own));
        it = s.peerHashes.erase(it);
    }
}

// A peer whose hashes fall far behind ours is never checked: that is a desync as well.
void checkHashLag(std::int64_t pass) {
    if (s.ending || s.ownHashes.empty() || pass - s.ownHashes.begin()->first <= hashLagLimit) return;
    const std::int64_t oldest = s.ownHashes.begin()->first;
    endRace(std::string(sideName()) + "'s race hashes fall far behind; desync at pass " + std::to_string(oldest));
    send(s.peer, LeaveMessage{LeaveReason::Desync, oldest}, true);
}

// A long race drops the keys both sides have run and every spectator has been sent: ours once
// the other side holds them, the other side's once run here.
void forgetRunKeys(std::int64_t pass) {
    std::int64_t through[2] = {std::min(pass, s.ls.peerAck), pass};
    for (const Spectator& v : s.spectators)
        for (int side = 0; side < 2 && v.ready; ++side) through[side] = std::min(through[side], v.sent[side]);
    KeyLog* logs[2] = {&s.ls.own, &s.ls.peer};
    for (int i = 0; i < 2; ++i)
        if (logs[i]->entries.size() > keptKeyEntries) forgetKeys(*logs[i], through[i]);
}

void fromPlayer(const NetMessage& message) {
    if (const auto* k = std::get_if<KeysMessage>(&message)) {
        const NetSide expected = s.role == Role::Host ? NetSide::Guest : NetSide::Host;
        // The last keys of the race before, overtaken by the agreement to race again.
        if (k->race != s.race) return;
        if (k->side != expected || !acceptKeys(s.ls, *k)) {
            endRace(std::string(sideName()) + " sent keys that do not fit the race; the race ends");
            send(s.peer, LeaveMessage{LeaveReason::Malformed, 0}, true);
        } else if (s.role == Role::Guest) {
            // The host sends keys only once it has agreed to race, every few ms, while its
            // reliable Start may be resent for seconds on a lossy link, the host counting this
            // side's silence all the while: the first keys start the race as well.
            s.started = true;
        }
    } else if (const auto* h = std::get_if<StateMessage>(&message)) {
        if (s.peerHashes.size() < 1024) s.peerHashes[h->pass] = h->hash;
        compareHashes();
    } else if (const auto* l = std::get_if<LeaveMessage>(&message)) {
        switch (l->reason) {
            case LeaveReason::Desync: endRace("desync at pass " + std::to_string(l->pass)); break;
            case LeaveReason::Mismatch:
                failNow(std::string(sideName()) + "'s program or pictures differ from these; no race");
            case LeaveReason::Refused: failNow("the race is full");
            case LeaveReason::Quit: s.peerQuit = true; break;
            default: endRace(std::string(sideName()) + " could not read a message of ours; the race ends"); break;
        }
    } else if (const auto* r = std::get_if<ReadyMessage>(&message); r && s.role == Role::Host && !s.started) {
        std::string why;
        if (!matches(r->programVersion, r->dataHash, s.setup.dataHash, why)) {
            send(s.peer, LeaveMessage{LeaveReason::Mismatch, 0}, true);
            failNow(why + "; no race");
        }
        send(s.peer, StartMessage{}, true);
        s.started = true;
        for (int g : s.waitingGuests) refuse(g, LeaveReason::Refused);
        s.waitingGuests.clear();
    } else if (const auto* hidden = std::get_if<HiddenMessage>(&message)) {
        if (hidden->hidden == s.peerHidden) return;
        s.peerHidden = hidden->hidden;
        s.hiddenSince = Clock::now();
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", programName(),
                     s.peerHidden ? "the other player's page is hidden; the race waits for it (30 s at most)"
                                  : "the other player's page shows again; the race goes on");
    } else if (const auto* again = std::get_if<RematchMessage>(&message)) {
        if (again->race == s.race + 1) s.rematchAsked = true;
    } else if (std::holds_alternative<StartMessage>(message) && s.role != Role::Host) {
        s.started = true;
    } else if (const auto* m = std::get_if<SetupMessage>(&message); m && s.role != Role::Host) {
        // A spectator's race may still be catching up when the players' next one is set up.
        const bool next = s.rematchAsked || (s.role == Role::Spectator && s.hostEnded > 0);
        if (s.setUp && !next) return;
        s.setup = *m;
        s.setUp = true;
        // The next race's set-up may follow the host's agreement in one look at the link.
        s.nextSetUp = next;
    }
}

void fromHostToSpectator(const NetMessage& message) {
    if (const auto* k = std::get_if<KeysMessage>(&message)) {
        if (!appendKeys(s.watched[static_cast<int>(k->side)], *k))
            endRace("the host's key stream has a gap; the race ends");
    } else if (const auto* l = std::get_if<LeaveMessage>(&message); l && l->reason == LeaveReason::Ended) {
        s.hostEnded = std::max<std::int64_t>(l->pass, 1);
    } else {
        fromPlayer(message);
    }
}

void fromOther(int peer, const NetMessage& message) {
    // Only the host hears from anyone but its player: new guests and spectators.
    if (const auto* h = std::get_if<HelloMessage>(&message)) {
        if (h->protocol != netProtocolVersion) {
            refuse(peer, LeaveReason::Mismatch);
        } else if (h->role == NetRole::Guest && s.peer < 0) {
            seatGuest(peer);
        } else if (h->role == NetRole::Guest && !s.started && s.race == 1 && !spectatorAt(peer)) {
            // The seat's guest is not ready yet: this one is next should it never be.
            if (std::find(s.waitingGuests.begin(), s.waitingGuests.end(), peer) == s.waitingGuests.end())
                s.waitingGuests.push_back(peer);
        } else if (h->role == NetRole::Spectator && !spectatorAt(peer)) {
            // After a race the next one's set-up is what a new spectator needs.
            if (s.setUp && !s.over)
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

void handle(const TransportEvent& e) {
    if (e.kind == TransportEvent::Kind::Connected) return;
    const bool player = e.peer == s.peer && s.peer >= 0;
    if (e.kind == TransportEvent::Kind::Disconnected) {
        if (player) {
            s.peer = -1;
            if (s.over || (s.role == Role::Spectator && s.hostEnded > 0)) return;
            if (!s.started && s.role != Role::Host) failNow("the host closed the connection");
            // The race goes on with the keys already here (the other side may have ended the
            // race at a pass this side has not reached); it ends at the first pass without them.
            // A guest that leaves before the race leaves its place to the next one.
            s.peerGone = s.started;
            if (s.role == Role::Host) seatNextGuest();
        } else {
            dropSpectator(e.peer);
            std::erase(s.waitingGuests, e.peer);
        }
        return;
    }
    NetMessage message;
    std::string error;
    if (!decodeMessage(e.data.data(), e.data.size(), message, error)) {
        if (player) {
            endRace(std::string(sideName()) + " sent a message that cannot be read (" + error + "); the race ends");
            send(s.peer, LeaveMessage{LeaveReason::Malformed, 0}, true);
        } else if (s.role == Role::Host) {
            refuse(e.peer, LeaveReason::Malformed);
            dropSpectator(e.peer);
        }
        return;
    }
    if (player) {
        s.lastHeard = Clock::now();
        if (s.role == Role::Spectator)
            fromHostToSpectator(message);
        else
            fromPlayer(message);
    } else if (s.role == Role::Host) {
        fromOther(e.peer, message);
    }
}

// Takes every event waiting, waiting at most waitMs for the first.
// A page the browser hides (never a native program) tells the other player, and again when
// it shows.
void tellHidden() {
    if (s.role == Role::Spectator || s.peer < 0 || pageHidden() == s.ownHidden) return;
    s.ownHidden = !s.ownHidden;
    send(s.peer, HiddenMessage{s.ownHidden}, true);
}

void service(int waitMs) {
    dropRefused();
    tellHidden();
    TransportEvent e;
    while (transportPoll(e, waitMs)) {
        handle(e);
        waitMs = 0;
    }
}

// Keeps the window alive while waiting: its events, its picture, its close button.
void keepWindow() {
    const Clock::time_point t = Clock::now();
    if (t - s.lastFrame < frameEvery) return;
    s.lastFrame = t;
    s.inner.pumpEvents();
    s.inner.present();
}

// A hidden page is not silent: it is slow, within its own limit.
bool silent() { return s.hostEnded == 0 && !s.peerHidden && Clock::now() - s.lastHeard > silenceLimit; }

// ---- keys

void sendKeys(bool now) {
    if (s.peer < 0 || s.role == Role::Spectator) return;
    const Clock::time_point t = Clock::now();
    if (!now && t - s.lastKeys < keysEvery) return;
    s.lastKeys = t;
    KeysMessage m = nextKeysMessage(s.ls);
    m.race = s.race;
    send(s.peer, m, false);
}

// This side's keys: the arrows and Esc, nothing else reaches the other side.
std::vector<NetKey> localKeys() {
    std::vector<NetKey> keys;
    std::vector<std::uint8_t> codes = std::move(s.held);
    s.held.clear();
    for (std::uint8_t code : keyboardTakeWaiting()) codes.push_back(code);
    for (std::uint8_t code : codes) {
        if (s.pendingZero) {
            s.pendingZero = false;
            if (code == 75) keys.push_back(NetKey::Left);
            if (code == 77) keys.push_back(NetKey::Right);
        } else if (code == 0) {
            s.pendingZero = true;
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
    for (NetKey k : keysAt(host, pass)) s.queue.push_back(codesOf(NetSide::Host, k));
    for (NetKey k : keysAt(guest, pass)) s.queue.push_back(codesOf(NetSide::Guest, k));
    if (s.queue.size() > maxQueuedKeys)
        endRace("the players' keys come faster than one a pass (" + std::to_string(s.queue.size()) +
                " wait); the race ends");
    if (s.queue.empty()) return;
    for (std::uint8_t c : s.queue.front()) keyboardPutKey(c);
    s.queue.pop_front();
}

// ---- the pass

// The host's pump ends with its dialogue, or with the program when the set-up ends it: a
// thread still running at the exit would abort the program.
void stopPump() {
    s.pumping = false;
    if (s.pump.joinable()) s.pump.join();
}

void handshake() {
    if (s.role == Role::Host) {
        stopPump();
        if (answers.playerCount != 2)
            fatalError(2, "a network race has two players: the first answer (the player count) must be 2");
        buildSetup();
        // The guest and the spectators record the set-up's answers (the dialogue's answers as
        // it took them, without the ones it read again); the host's recording holds the same.
        recordAnswersAs(answerLines(s.setup.answers));
        if (s.race > 1) offerSetup();
        for (const TransportEvent& e : s.pumped) handle(e);
        s.pumped.clear();
        for (int v : s.waitingSpectators) welcomeSpectator(v);
        s.waitingSpectators.clear();
        while (!s.started) {
            service(5);
            keepWindow();
            if (keyboardQuitRequested()) failNow("closed before a player joined");
            if (relayRoomGone()) failNow("the relay ended the room before a player joined; no race");
            if (s.race > 1 && s.peer < 0) failNow("the guest left before the next race");
            if (s.ending) quitBeforeRace();
            checkReady();
        }
    } else {
        std::string why;
        const std::uint64_t ours = startHash();
        if (!matches(s.setup.programVersion, s.setup.dataHash, ours, why)) {
            send(s.peer, LeaveMessage{LeaveReason::Mismatch, 0}, true);
            failNow(why + "; no race");
        }
        send(s.peer, ReadyMessage{DUORACE_VERSION, ours}, true);
        while (!s.started) {
            service(5);
            keepWindow();
            if (s.peer < 0) failNow("the host closed the connection");
            if (s.ending) quitBeforeRace();
        }
    }
    s.lastHeard = Clock::now();
    s.delay = delayInPasses(s.opt.delayMs, s.msPerPass);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(),
                 s.role == Role::Host    ? "a player joined; the race begins"
                 : s.role == Role::Guest ? "the race begins"
                                         : "the race is on; catching up");
    // The first passes are settled empty: keys typed now take effect after the input delay.
    if (s.role != Role::Spectator) settle(s.ls.own, s.delay, {});
}

void beginPass(std::int64_t pass) {
    s.passes.begin(pass);
    if (pass == 1) handshake();
    const std::vector<NetKey> keys = localKeys();
    if (s.role == Role::Spectator) {
        // A viewer's Esc ends its own view only.
        if (std::find(keys.begin(), keys.end(), NetKey::Esc) != keys.end()) s.ending = true;
    } else if (!s.ending) {
        std::int64_t through = std::max(pass + s.delay, s.ls.own.through);
        if (!keys.empty() && through == s.ls.own.through) ++through;
        settle(s.ls.own, through, keys);
        if (!keys.empty()) sendKeys(true);
    }
    service(0);
    sendKeys(false);
    if (s.role == Role::Host) feedSpectators(false);

    auto have = [&] {
        if (s.role == Role::Spectator) return std::min(s.watched[0].through, s.watched[1].through) >= pass;
        return s.ls.peer.through >= pass;
    };
    bool waited = false;
    while (!s.ending && !have()) {
        if (s.role == Role::Spectator && s.hostEnded > 0) break;
        if (!waited) sendKeys(true);
        waited = true;
        service(1);
        sendKeys(false);
        keepWindow();
        if (s.peerGone) endRace(std::string(sideName()) + " left; the race ends at pass " + std::to_string(pass));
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
    if (s.ending || !have()) {
        keyboardTakeWaiting();
        keyboardPutKey(27);
        return;
    }
    // What the window brought while this pass waited is not for this pass: read now, on this
    // side alone, it would race apart from the other side.
    if (waited)
        for (std::uint8_t code : keyboardTakeWaiting()) s.held.push_back(code);
    if (s.role == Role::Spectator)
        deliver(pass, s.watched[0], s.watched[1]);
    else if (s.role == Role::Host)
        deliver(pass, s.ls.own, s.ls.peer);
    else
        deliver(pass, s.ls.peer, s.ls.own);
    if (s.role == Role::Spectator && s.hostEnded > 0 && pass >= s.hostEnded) keyboardPutKey(27);
}

void endPass(int turns) {
    const std::int64_t pass = raceLoop.pass;
    const double cost = paceMsPerPass + paceMsPerTurn * std::max(0, turns);
    s.msPerPass += (cost - s.msPerPass) / 32.0;
    s.delay = delayInPasses(s.opt.delayMs, s.msPerPass);
    if (s.role != Role::Spectator && pass % hashEvery == 0 && !s.ending) {
        const std::uint64_t h = stateHash(pass);
        s.ownHashes[pass] = h;
        send(s.peer, StateMessage{pass, h}, true);
        compareHashes();
        checkHashLag(pass);
    }
    if (s.role != Role::Spectator) forgetRunKeys(pass);
    // A spectator far behind races the passes it missed unpaced and unseen.
    if (s.role == Role::Spectator) {
        const std::int64_t ahead = std::min(s.watched[0].through, s.watched[1].through) - pass;
        if (ahead > 2 * s.delay + 8) return;
    }
    s.passes.end(turns);
}

// While the results wait for R or Esc, the other player's choice counts as a key typed here;
// for a spectator, the players' next race or their end.
void pumpEvents() {
    s.inner.pumpEvents();
    if (!s.choosing || s.choiceGiven) return;
    service(0);
    // Not before the keys line shows: the keys typed before it are thrown away.
    if (!windowConsoleAsksKey()) return;
    const bool next = s.role == Role::Spectator ? s.nextSetUp : s.rematchAsked;
    if (next || s.peerQuit || s.peer < 0) {
        s.choiceGiven = true;
        keyboardPutKey(next && s.peer >= 0 ? 'r' : 27);
    }
}

bool waitEvents(int ms) {
    service(0);
    return s.inner.waitEvents(ms);
}

// ---- before and after

// What the host waits for from a new connection before it counts as a guest's or spectator's.
bool saysHello(const std::uint8_t* data, std::size_t size) {
    NetMessage m;
    std::string error;
    return decodeMessage(data, size, m, error) && std::holds_alternative<HelloMessage>(m);
}

[[maybe_unused]] void pumpDuringDialogue() {
    while (s.pumping) {
        TransportEvent e;
        if (transportPoll(e, 10)) s.pumped.push_back(std::move(e));
    }
}

void takeSetup(GivenAnswers& given);

PassHooks wrapPasses(const PassHooks& race) {
    s.passes = race;
    return {.begin = beginPass, .end = endPass};
}

#ifndef __EMSCRIPTEN__
// The host's text screen says where it waits and what its guest joins.
void showHosting() {
    if (!windowConsoleActive()) return;
    windowConsoleNote("hosting on port " + std::to_string(transportPort()) + ", waiting for a player");
    std::string addresses;
    for (const std::string& a : localAddresses()) addresses += (addresses.empty() ? "" : "  ") + a;
    windowConsoleNote("this machine: " + (addresses.empty() ? std::string("no network address") : addresses));
}
#endif

// The guest's text screen counts the connect's seconds down; it tries a second at a time
// then. Without the window's console it is one try of the whole time, as it always was.
int connectShowingTheWait(const std::string& where) {
    if (!windowConsoleActive()) return transportConnect(s.opt.host, s.opt.port, connectTimeoutMs);
    windowConsoleNote("connecting to " + where);
    int peer = -1;
    for (int left = connectTimeoutMs / 1000; left > 0 && peer < 0; --left) {
        windowConsoleStatus("connecting to " + where + ", " + std::to_string(left) + " s left");
        peer = transportConnect(s.opt.host, s.opt.port, 1000);
    }
    windowConsoleStatus("");
    return peer;
}

std::string relayName() { return s.opt.relay + ":" + std::to_string(s.opt.relayPort); }

// The host's room on the relay: its code on stderr and on the text screen, for a friend.
void openRelayRoom() {
    std::string code, error;
    if (!relayOpenRoom(s.opt.relay, s.opt.relayPort, s.opt.room, saysHello, connectTimeoutMs, code, error))
        failNow(error);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: hosting a race on the relay %s; the room's code is %s\n", programName(),
                 relayName().c_str(), code.c_str());
    const std::string line = "room code " + code + ": a friend joins with duorace --join " + code + " --relay " +
                             relayName() + ", or on the page with the code";
    std::fprintf(stderr, "%s: %s\n", programName(), line.c_str());
    if (windowConsoleActive()) windowConsoleNote(line);
}

// The host's dialogue, its link pumped meanwhile. The host is not asked the player count: a
// network race has two.
void hostDialogue(bool replaying, GivenAnswers& given) {
    if (given.playerCount && *given.playerCount != 2) fatalError(2, "a network race has two players");
    if (!replaying) given.playerCount = 2;
#ifndef __EMSCRIPTEN__
    // A thread pumps the link meanwhile. The page has none: what comes waits in its link, and
    // is read after.
    s.pumping = true;
    s.pump = std::thread(pumpDuringDialogue);
    std::atexit(stopPump);
#endif
}

void beforeSetUp(bool replaying, GivenAnswers& given) {
    // Each side keeps the records of its own car; a spectator keeps none.
    if (s.role == Role::Spectator)
        timeTrialSettings.keepRecords = false;
    else
        timeTrialSettings.ownCar = s.role == Role::Host ? 1 : 2;
    if (s.race > 1) {
        // Racing again on the same connection: the guest and the spectators wait for the
        // host's new set-up.
        if (s.role == Role::Host) return;
        while (!s.setUp) {
            service(5);
            keepWindow();
            if (s.peer < 0) failNow("the host left before the next race");
            if (s.ending) quitBeforeRace();
        }
        takeSetup(given);
        return;
    }
    s.inner = installedBackend();
    Backend b = s.inner;
    b.waitEvents = waitEvents;
    b.pumpEvents = pumpEvents;
    installBackend(b);
    if (s.role == Role::Host && !s.opt.relay.empty()) {
        openRelayRoom();
        hostDialogue(replaying, given);
        return;
    }
    if (s.role == Role::Host) {
#ifdef __EMSCRIPTEN__
        failNow("a page cannot host a race: run duorace --host on a machine and join it here");
#elif defined(DUORACE_NET_WEBSOCKET)
        const std::string site = findSiteFolder(s.opt.site);
        transportServeSite(site);
#endif
        if (!transportListen(s.opt.port, peerSlots, saysHello))
            failNow("cannot listen on port " + std::to_string(s.opt.port));
        std::fflush(stdout);
        std::fprintf(stderr, "%s: hosting a race on port %u; waiting for a player to join\n", programName(),
                     transportPort());
#ifndef __EMSCRIPTEN__
        showHosting();
#endif
#if !defined(__EMSCRIPTEN__) && defined(DUORACE_NET_WEBSOCKET)
        // The link a friend opens in a browser, on stderr and on the text screen.
        const std::string link = siteAddress(transportPort());
        const std::string line =
            site.empty() ? "the page is missing (no site folder); a page served elsewhere joins with ws://" +
                               link.substr(std::strlen("http://"))
                         : "a browser joins at " + link;
        std::fprintf(stderr, "%s: %s\n", programName(), line.c_str());
        if (windowConsoleActive()) windowConsoleNote(line);
#endif
        hostDialogue(replaying, given);
        return;
    }
    const bool relayed = !s.opt.relay.empty();
    const std::string where =
        relayed ? "room " + s.opt.room + " on the relay " + relayName() : s.opt.host + ":" + std::to_string(s.opt.port);
    std::string refused;
    s.peer = relayed ? relayJoinRoom(s.opt.relay, s.opt.relayPort, s.opt.room, s.role == Role::Spectator,
                                     connectTimeoutMs, refused)
                     : connectShowingTheWait(where);
    if (s.peer < 0) failNow(relayed ? refused + " (" + where + ")" : "cannot reach a race at " + where);
    send(s.peer, HelloMessage{netProtocolVersion, s.role == Role::Guest ? NetRole::Guest : NetRole::Spectator}, true);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s %s; waiting for the host's set-up\n", programName(),
                 s.role == Role::Guest ? "joined" : "watching", where.c_str());
    while (!s.setUp) {
        service(20);
        if (s.peer < 0) failNow("the host at " + where + " closed the connection");
        // A set-up that cannot be read was reported when it came: none will follow.
        if (s.ending) quitBeforeRace();
    }
    takeSetup(given);
}

// The host's set-up comes to the guest and spectators: its answers, seeds and track.
void takeSetup(GivenAnswers& given) {
    if (s.setup.protocol != netProtocolVersion) failNow("the host speaks another protocol version; no race");
    // The host's answers, whatever was given here; the set-up's check took only answers the
    // dialogue accepts.
    given = givenAll(s.setup.answers);
    given.fromElsewhere = true;
    given.timeTrial = s.setup.timeTrial;
    given.laps = s.setup.laps;
    std::uint32_t seeds[2] = {s.setup.seeds[0], s.setup.seeds[1]};
    // Test only: a guest whose race seed is wrong, to see the desync caught.
    if (const char* wrong = std::getenv("DUORACE_TEST_WRONG_SEED"); wrong && *wrong) seeds[1] ^= 1;
    randomUseSeeds({seeds[0], seeds[1]});
    const std::string& track = s.setup.answers.trackName;
    if (track.empty()) return;
    // The host's track is the host's: bytes the set-up would refuse, or none under the name
    // of the default track (zakl.ort, which the set-up reads first), are the host's fault.
    std::string fault;
    if (s.setup.trackPresent)
        fault = trackFault(s.setup.trackBytes);
    else if (track == "zakl")
        fault = "it is not there";
    if (!fault.empty()) {
        send(s.peer, LeaveMessage{LeaveReason::Malformed, 0}, true);
        failNow("the host's track " + track + " cannot be used (" + fault + "); no race");
    }
    fileProvide(track + ".ort", s.setup.trackPresent, s.setup.trackBytes);
}

// The race has ended on this side: the spectators are told, and the other side gets the keys
// of the last passes it may still need.
void raceOver() {
    if (s.over) return;
    s.over = true;
    const std::int64_t last = raceLoop.pass;
    const Clock::time_point until = Clock::now() + lingerLimit;
    if (s.role == Role::Host) {
        feedSpectators(true);
        for (const Spectator& v : s.spectators)
            if (v.ready) send(v.peer, LeaveMessage{LeaveReason::Ended, last}, true);
    }
    while (Clock::now() < until && s.peer >= 0 && s.role != Role::Spectator && !s.failed && s.ls.peerAck < last) {
        sendKeys(false);
        service(2);
    }
}

// Everything of one race, for the next on the same connection. The host's spectators watch
// the next race too: they get its set-up when the guest does.
void startAgain() {
    for (const Spectator& v : s.spectators) s.waitingSpectators.push_back(v.peer);
    s.spectators.clear();
    s.watched[0] = s.watched[1] = KeyLog{};
    s.hostEnded = 0;
    s.ls = Lockstep{};
    s.ls.ownSide = s.role == Role::Guest ? NetSide::Guest : NetSide::Host;
    s.setUp = s.nextSetUp;
    s.nextSetUp = s.started = s.ending = s.over = s.peerGone = false;
    s.queue.clear();
    s.held.clear();
    s.pendingZero = false;
    s.ownHashes.clear();
    s.peerHashes.clear();
    s.msPerPass = paceMsPerPass + 4 * paceMsPerTurn;
    s.delay = 1;
    s.rematchAsked = s.peerQuit = s.choosing = s.choiceGiven = false;
    ++s.race;
}

// A spectator's results wait for the players: the set-up of their next race, which the host
// sends when they have agreed, starts it here too; the host gone (the players ended the game)
// or Esc here ends the view.
bool watchAgain() {
    if (s.peer < 0) return false;
    s.choosing = true;
    std::uint8_t key = 0;
    do {
        key = windowConsoleAskKey("Waiting for the players' next race   Esc: end");
    } while (key != 27 && !s.choiceGiven);
    s.choosing = false;
    if (key == 27 || !s.nextSetUp || s.peer < 0) return false;
    startAgain();
    return true;
}

// The results are on the window's text screen: R on either side races again on both, with
// the same answers and the host's new seeds; Esc on either side ends both.
bool raceAgain() {
    raceOver();
    if (s.failed) {
        // The results and why the race ended stay on the text screen until a key.
        windowConsolePause(s.failure);
        return false;
    }
    if (s.role == Role::Spectator) return watchAgain();
    s.choosing = true;
    bool again = s.rematchAsked;
    if (!again && !s.peerQuit && s.peer >= 0) {
        for (;;) {
            const std::uint8_t key = windowConsoleAskKey("R: race again with the same answers   Esc: end");
            if (key == 'r' || key == 27) {
                again = key == 'r';
                break;
            }
        }
    }
    s.choosing = false;
    if (s.peerQuit || s.peer < 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s ended the game\n", programName(), sideName());
        return false;
    }
    if (!again) {
        send(s.peer, LeaveMessage{LeaveReason::Quit, raceLoop.pass}, true);
        return false;
    }
    // Asking, or agreeing to what the other side asked; the race begins once both have.
    send(s.peer, RematchMessage{s.race + 1}, true);
    const Clock::time_point until = Clock::now() + rematchAnswerLimit;
    while (!s.rematchAsked && !s.peerQuit && s.peer >= 0 && Clock::now() < until) {
        service(5);
        keepWindow();
        if (keyboardQuitRequested()) break;
    }
    if (!s.rematchAsked || s.peerQuit || s.peer < 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s did not race again\n", programName(), sideName());
        return false;
    }
    startAgain();
    return true;
}

int afterResults() {
    raceOver();
    transportClose();
    return s.failed ? netFailureExit : 0;
}

// ---- flags

[[noreturn]] void flagError(const std::string& message) { fatalError(2, message + " (try --help)"); }

bool portOf(const std::string& text, std::uint16_t& port) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

NetOptions takeNetFlags(int& argc, char** argv) {
    setProgramName("duorace");
    NetOptions o;
    o.port = defaultNetPort;
    std::string relayText;
    bool relayNamed = false;
    int out = 1;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (ended || arg == "--") {
            ended = true;
            argv[out++] = argv[i];
            continue;
        }
        std::string value;
        bool attached = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            attached = true;
        }
        const bool known = arg == "--host" || arg == "--join" || arg == "--watch" || arg == "--net-delay" ||
                           arg == "--site" || arg == "--relay" || arg == "--room";
        if (!known) {
            argv[out++] = argv[i];
            continue;
        }
        if (arg == "--relay") {
            // The address is optional: without it the relay set up for this player.
            if (!attached && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) value = argv[++i];
            relayText = value;
            relayNamed = true;
            continue;
        }
        if (arg == "--host") {
            // The port is optional: a number after --host is its port.
            if (!attached && i + 1 < argc && portOf(argv[i + 1], o.port)) {
                ++i;
            } else if (attached && !portOf(value, o.port)) {
                flagError("--host takes a port from 0 to 65535");
            }
        } else {
            if (!attached) {
                if (i + 1 >= argc) flagError(arg + " needs a value");
                value = argv[++i];
            }
            if (arg == "--site") {
                if (value.empty()) flagError("--site takes a folder");
                o.site = value;
                continue;
            }
            if (arg == "--net-delay") {
                std::uint16_t ms = 0;
                if (!portOf(value, ms) || ms > 10000) flagError("--net-delay takes race time in ms, 0 to 10000");
                o.delayMs = ms;
                continue;
            }
            if (arg == "--room") {
                o.room = normalRoomCode(value);
                if (o.room.empty()) flagError("--room takes a code of three and three letters or digits, like K7Q-4MX");
                continue;
            }
            // A room's code joins through a relay; anything else is the host's address.
            if (const std::string code = normalRoomCode(value); !code.empty())
                o.room = code;
            else if (!splitAddress(value, o.host, o.port))
                flagError(arg + " takes HOST or HOST:PORT, or a room's code");
        }
        if (o.on) flagError("only one of --host, --join and --watch");
        o.on = true;
        o.hosting = arg == "--host";
        o.watching = arg == "--watch";
    }
    argc = out;
    argv[argc] = nullptr;
    if (!o.on && (relayNamed || !o.room.empty())) flagError("--relay and --room go with --host, --join or --watch");
    // Through a relay: a host that names one or asks for a code, a guest given a code.
    const bool relayed = o.on && (o.hosting ? relayNamed || !o.room.empty() : !o.room.empty());
    if (o.on && !o.hosting && relayNamed && o.room.empty())
        flagError("with --relay, " + std::string(o.watching ? "--watch" : "--join") +
                  " takes a room's code like K7Q-4MX");
    if (relayed) {
        if (relayText.empty()) relayText = configuredRelay();
        if (relayText.empty())
            flagError("a relay must be named: --relay HOST[:PORT], DUORACE_RELAY, or relay=HOST in " +
                      relaySettingsFile());
        // wss://HOST[:PORT]: the relay behind a server that speaks TLS, on 443 unless named.
        const bool tls = relayText.rfind(secureWebSocketScheme, 0) == 0;
        const std::string address = tls ? relayText.substr(std::strlen(secureWebSocketScheme)) : relayText;
        if (!splitAddress(address, o.relay, o.relayPort))
            flagError("--relay takes HOST, HOST:PORT, ws://HOST[:PORT] or wss://HOST[:PORT]");
        // Without a port, the relay's own.
        const std::size_t scheme = o.relay.rfind(webSocketScheme, 0) == 0 ? std::strlen(webSocketScheme) : 0;
        if (address.find(':', scheme) == std::string::npos) o.relayPort = tls ? 443 : defaultRelayPort;
        if (tls) o.relay = secureWebSocketScheme + o.relay;
    }
    return o;
}

ProgramExtension netExtension(const NetOptions& options) {
    ProgramExtension ext;
    ext.usage =
        "\n"
        "Network play (two players on two machines, over UDP, or WebSocket over TCP):\n"
        "  --host [PORT]           host a race on UDP and TCP PORT (default 47100); you steer\n"
        "                          car 1; a browser joins at http://THIS-MACHINE:PORT/\n"
        "  --join HOST[:PORT]      join the race a host runs; you steer car 2 with the arrows\n"
        "  --watch HOST[:PORT]     watch a running race\n"
        "                          (ws://HOST[:PORT] for either: over WebSocket, TCP only)\n"
        "  --relay [HOST[:PORT]]   with --host: host on a relay (default port 47101), which\n"
        "                          gives a code for a friend; without HOST the one in\n"
        "                          DUORACE_RELAY or relay= in ~/.config/duorace/settings\n"
        "  --room CODE             with --host --relay: ask for this code (taken when free)\n"
        "  --join CODE, --watch CODE  join or watch the room of CODE (like K7Q-4MX) on the relay\n"
        "  --net-delay MS          input delay in race time (default 100)\n"
        "  --site DIR              the host serves the browser edition from DIR\n"
        "With --replay, the demo gives this side's keys only (a host's demo its answers too).\n";
    if (!options.on) return ext;
    s.opt = options;
    s.role = options.hosting ? Role::Host : options.watching ? Role::Spectator : Role::Guest;
    s.ls.ownSide = s.role == Role::Guest ? NetSide::Guest : NetSide::Host;
    ext.keysFromElsewhere = s.role == Role::Spectator;
    ext.wrapPasses = wrapPasses;
    ext.beforeSetUp = beforeSetUp;
    ext.afterResults = afterResults;
    ext.raceAgain = raceAgain;
    return ext;
}
