// SPDX-License-Identifier: GPL-3.0-or-later
// The link every side of a network race shares: the transport's events read and told apart,
// the other player's messages, the ways a race ends early, and the window kept alive while
// the link is waited for.
#include <cstdio>
#include <string>
#include <variant>

#include "net/relay_client.h"
#include "net/session_state.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/text_screen.h"
#include "platform/window_console.h"

namespace netsession {

Session s;

namespace {

constexpr auto frameEvery = std::chrono::milliseconds(16);
constexpr std::uint8_t keyEscape = 27;
// After the standing's double blank the full screen's standing puts it on a line of its own.
constexpr const char* peerHiddenNote = "  the other player's page is hidden; the race waits for it";

}  // namespace

const char* sideName() { return s.role == Role::Host ? "the guest" : "the host"; }

void send(int peer, const NetMessage& m, bool reliable) { transportSend(peer, encodeMessage(m), reliable); }

[[noreturn]] void failNow(const std::string& message) {
    transportFlush();
    transportClose();
    fatalError(netFailureExit, message);
}

[[noreturn]] void quitBeforeRace() {
    transportFlush();
    transportClose();
    quietExit(netFailureExit);
}

void endRace(const std::string& message) {
    if (s.race.ending) return;
    s.race.ending = true;
    s.failed = true;
    s.failure = message;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName(), message.c_str());
}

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

void fromPlayer(const NetMessage& message) {
    if (const auto* k = std::get_if<KeysMessage>(&message)) {
        const NetSide expected = s.role == Role::Host ? NetSide::Guest : NetSide::Host;
        // The last keys of the race before, overtaken by the agreement to race again.
        if (k->race != s.race.number) return;
        if (k->side != expected || !acceptKeys(s.race.ls, *k)) {
            endRace(std::string(sideName()) + " sent keys that do not fit the race; the race ends");
            send(s.peer, LeaveMessage{LeaveReason::Malformed, 0}, true);
        } else if (s.role == Role::Guest) {
            // The host sends keys only once it has agreed to race, every few ms, while its
            // reliable Start may be resent for seconds on a lossy link, the host counting this
            // side's silence all the while: the first keys start the race as well.
            s.race.started = true;
        }
    } else if (const auto* h = std::get_if<StateMessage>(&message)) {
        if (s.race.peerHashes.size() < 1024) s.race.peerHashes[h->pass] = h->hash;
        compareHashes();
    } else if (const auto* l = std::get_if<LeaveMessage>(&message)) {
        switch (l->reason) {
            case LeaveReason::Desync: endRace("desync at pass " + std::to_string(l->pass)); break;
            case LeaveReason::Mismatch:
                failNow(std::string(sideName()) + "'s program or pictures differ from these; no race");
            case LeaveReason::Refused: failNow("the race is full");
            case LeaveReason::Quit: s.race.peerQuit = true; break;
            default: endRace(std::string(sideName()) + " could not read a message of ours; the race ends"); break;
        }
    } else if (const auto* r = std::get_if<ReadyMessage>(&message); r && s.role == Role::Host && !s.race.started) {
        guestReady(*r);
    } else if (const auto* hidden = std::get_if<HiddenMessage>(&message)) {
        if (hidden->hidden == s.peerHidden) return;
        s.peerHidden = hidden->hidden;
        s.hiddenSince = Clock::now();
        showPeerHidden(s.peerHidden);
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", programName(),
                     s.peerHidden ? "the other player's page is hidden; the race waits for it (30 s at most)"
                                  : "the other player's page shows again; the race goes on");
    } else if (const auto* again = std::get_if<RematchMessage>(&message)) {
        if (again->race == s.race.number + 1) s.race.rematchAsked = true;
    } else if (std::holds_alternative<StartMessage>(message) && s.role != Role::Host) {
        s.race.started = true;
    } else if (const auto* m = std::get_if<SetupMessage>(&message); m && s.role != Role::Host) {
        setupCame(*m);
    }
}

void handle(const TransportEvent& e) {
    if (e.kind == TransportEvent::Kind::Connected) return;
    const bool player = e.peer == s.peer && s.peer >= 0;
    if (e.kind == TransportEvent::Kind::Disconnected) {
        if (player) {
            s.peer = -1;
            if (s.race.over || (s.role == Role::Spectator && s.race.hostEnded > 0)) return;
            if (!s.race.started && s.role != Role::Host) failNow("the host closed the connection");
            // The race goes on with the keys already here (the other side may have ended the
            // race at a pass this side has not reached); it ends at the first pass without them.
            // A guest that leaves before the race leaves its place to the next one.
            s.race.peerGone = s.race.started;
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

namespace {

// A page the browser hides (never a native program) tells the other player, and again when
// it shows.
void tellHidden() {
    if (s.role == Role::Spectator || s.peer < 0 || pageHidden() == s.ownHidden) return;
    s.ownHidden = !s.ownHidden;
    send(s.peer, HiddenMessage{s.ownHidden}, true);
}

}  // namespace

void service(int waitMs) {
    dropRefused();
    tellHidden();
    TransportEvent e;
    while (transportPoll(e, waitMs)) {
        handle(e);
        waitMs = 0;
    }
}

void keepWindow() {
    const Clock::time_point t = Clock::now();
    if (t - s.lastFrame < frameEvery) return;
    s.lastFrame = t;
    s.inner.pumpEvents();
    s.inner.present();
}

bool endTyped() {
    if (keyboardQuitRequested()) return true;
    // A replay's keys are its own: none of them is taken here.
    if (!keyboardTakesTyped()) return false;
    bool escape = false;
    std::uint8_t code = 0;
    do {
        while (keyboardTakeTyped(code)) escape = escape || code == keyEscape;
    } while (backendDeliverKey());
    return escape;
}

bool showTextInstead(const std::string& lines, const std::string& keysLine) {
    if (!windowConsoleActive() || !backendShowsPictures()) return false;
    const std::vector<std::uint8_t> picture = windowConsolePicture(lines, keysLine);
    backendShowPicture(picture.data(), textScreenWidth, textScreenHeight);
    s.shownInstead = true;
    return true;
}

void showRaceAgain() {
    if (!s.shownInstead) return;
    s.shownInstead = false;
    backendShowPicture(nullptr, 0, 0);
}

void showPeerHidden(bool hidden) {
    if (backendShowsStanding()) s.inner.showStanding(hidden ? s.standing + peerHiddenNote : s.standing);
}

// The race's standing, with the note while the other player's page is hidden.
void showStanding(const std::string& text) {
    s.standing = text;
    s.inner.showStanding(s.peerHidden ? text + peerHiddenNote : text);
}

// A picture of ours in place of the race's screen goes with the mode it was shown in: the
// text mode that a fault's report or the results bring is shown as it is.
void modeChanged() {
    if (s.shownInstead) {
        s.shownInstead = false;
        s.inner.showPicture(nullptr, 0, 0);
    }
    s.inner.modeChanged();
}

// While the results wait for R or Esc, the other player's choice counts as a key typed here;
// for a spectator, the players' next race or their end.
void pumpEvents() {
    s.inner.pumpEvents();
    if (!s.race.choosing || s.race.choiceGiven) return;
    service(0);
    // Not before the keys line shows: the keys typed before it are thrown away.
    if (!windowConsoleAsksKey()) return;
    const bool next = s.role == Role::Spectator ? s.race.nextSetUp : s.race.rematchAsked;
    if (next || s.race.peerQuit || s.peer < 0) {
        s.race.choiceGiven = true;
        keyboardPutKey(next && s.peer >= 0 ? 'r' : 27);
    }
}

bool waitEvents(int ms) {
    service(0);
    return s.inner.waitEvents(ms);
}

std::string relayName() { return s.opt.relay + ":" + std::to_string(s.opt.relayPort); }

}  // namespace netsession
