// SPDX-License-Identifier: GPL-3.0-or-later
// Joining a host's race, as its guest or as a spectator: the connection, the hello, the
// host's set-up taken for this side's own, and the guest's word that it is ready.
#include <cstdio>
#include <string>

#include "game/game_flow.h"
#include "net/race_hash.h"
#include "net/relay_client.h"
#include "net/session_state.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/window_console.h"

namespace netsession {

namespace {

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

// The host's set-up comes to the guest and spectators: its answers, seeds and track.
void takeSetup(GivenAnswers& given) {
    if (s.setup.protocol != netProtocolVersion) failNow("the host speaks another protocol version; no race");
    // The host's answers, whatever was given here; the set-up's check took only answers the
    // dialogue accepts.
    given = givenAll(s.setup.answers);
    given.fromElsewhere = true;
    given.timeTrial = s.setup.timeTrial;
    given.laps = s.setup.laps;
    randomUseSeeds({s.setup.seeds[0], s.setup.seeds[1]});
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

}  // namespace

void joinHost(GivenAnswers& given) {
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
    // The host may still be in its dialogue: the window stays alive meanwhile, and Esc there
    // ends the wait as closing it does.
    windowConsoleNote("connected to " + where + "; waiting for the host to set up the race");
    windowConsoleStatus("Esc: end");
    while (!s.race.setUp) {
        service(5);
        keepWindow();
        if (s.peer < 0) failNow("the host at " + where + " closed the connection");
        // A set-up that cannot be read was reported when it came: none will follow.
        if (s.race.ending) quitBeforeRace();
        if (endTyped()) failNow("closed before the host set up the race");
    }
    windowConsoleStatus("");
    takeSetup(given);
}

void awaitNextSetup(GivenAnswers& given) {
    while (!s.race.setUp) {
        service(5);
        keepWindow();
        if (s.peer < 0) failNow("the host left before the next race");
        if (s.race.ending) quitBeforeRace();
    }
    takeSetup(given);
}

void guestHandshake() {
    std::string why;
    const std::uint64_t ours = startHash();
    if (!matches(s.setup.programVersion, s.setup.dataHash, ours, why)) {
        send(s.peer, LeaveMessage{LeaveReason::Mismatch, 0}, true);
        failNow(why + "; no race");
    }
    send(s.peer, ReadyMessage{DUORACE_VERSION, ours}, true);
    while (!s.race.started) {
        service(5);
        keepWindow();
        if (s.peer < 0) failNow("the host closed the connection");
        if (s.race.ending) quitBeforeRace();
    }
}

void setupCame(const SetupMessage& m) {
    // A spectator's race may still be catching up when the players' next one is set up.
    const bool next = s.race.rematchAsked || (s.role == Role::Spectator && s.race.hostEnded > 0);
    if (s.race.setUp && !next) return;
    s.setup = m;
    s.race.setUp = true;
    // The next race's set-up may follow the host's agreement in one look at the link.
    s.race.nextSetUp = next;
}

}  // namespace netsession
