// SPDX-License-Identifier: GPL-3.0-or-later
// The network race as the program sees it: the extension that hosts, joins or watches, its
// hooks around the set-up and the results, and racing again on the same connection. The
// host's, the guest's, the spectator's parts and the link they share are in net/session_*.cpp.
#include "net/session.h"

#include <cstdio>

#include "game/game_flow.h"
#include "game/program.h"
#include "game/race_loop.h"
#include "game/time_trial.h"
#include "net/session_state.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/window_console.h"

namespace netsession {

namespace {

constexpr auto lingerLimit = std::chrono::seconds(2);
constexpr auto rematchAnswerLimit = std::chrono::seconds(10);

// A race of this number, as fresh as the first. setUp: its set-up is in already (the host's
// next one came before the results were done).
RaceLink freshRace(std::uint32_t number, bool setUp) {
    RaceLink race;
    race.number = number;
    race.setUp = setUp;
    race.ls.ownSide = s.role == Role::Guest ? NetSide::Guest : NetSide::Host;
    return race;
}

void beforeSetUp(bool replaying, GivenAnswers& given) {
    // Each side keeps the records of its own car; a spectator keeps none.
    if (s.role == Role::Spectator)
        timeTrialSettings.keepRecords = false;
    else
        timeTrialSettings.ownCar = s.role == Role::Host ? 1 : 2;
    if (s.race.number > 1) {
        // Racing again on the same connection: the guest and the spectators wait for the
        // host's new set-up.
        if (s.role != Role::Host) awaitNextSetup(given);
        return;
    }
    s.inner = installedBackend();
    Backend b = s.inner;
    b.waitEvents = waitEvents;
    b.pumpEvents = pumpEvents;
    b.modeChanged = modeChanged;
    // Left as it is when the backend shows no standing, so the race builds none.
    if (s.inner.showStanding != headlessBackend.showStanding) b.showStanding = showStanding;
    installBackend(b);
    if (s.role == Role::Host)
        openHost(replaying, given);
    else
        joinHost(given);
}

// The race has ended on this side: the spectators are told, and the other side gets the keys
// of the last passes it may still need.
void raceOver() {
    if (s.race.over) return;
    s.race.over = true;
    // The race is over: it waits for no page any more.
    if (s.peerHidden) showPeerHidden(false);
    const std::int64_t last = raceLoop.pass;
    const Clock::time_point until = Clock::now() + lingerLimit;
    if (s.role == Role::Host) {
        feedSpectators(true);
        for (const Spectator& v : s.race.spectators)
            if (v.ready) send(v.peer, LeaveMessage{LeaveReason::Ended, last}, true);
    }
    while (Clock::now() < until && s.peer >= 0 && s.role != Role::Spectator && !s.failed && s.race.ls.peerAck < last) {
        sendKeys(false);
        service(2);
    }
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
    s.race.choosing = true;
    bool again = s.race.rematchAsked;
    if (!again && !s.race.peerQuit && s.peer >= 0) {
        for (;;) {
            const std::uint8_t key = windowConsoleAskKey("R: race again with the same answers   Esc: end");
            if (key == 'r' || key == 27) {
                again = key == 'r';
                break;
            }
        }
    }
    s.race.choosing = false;
    if (s.race.peerQuit || s.peer < 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s ended the game\n", programName(), sideName());
        return false;
    }
    if (!again) {
        send(s.peer, LeaveMessage{LeaveReason::Quit, raceLoop.pass}, true);
        return false;
    }
    // Asking, or agreeing to what the other side asked; the race begins once both have.
    send(s.peer, RematchMessage{s.race.number + 1}, true);
    const Clock::time_point until = Clock::now() + rematchAnswerLimit;
    while (!s.race.rematchAsked && !s.race.peerQuit && s.peer >= 0 && Clock::now() < until) {
        service(5);
        keepWindow();
        if (keyboardQuitRequested()) break;
    }
    if (!s.race.rematchAsked || s.race.peerQuit || s.peer < 0) {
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

}  // namespace

// The host's spectators watch the next race too: they get its set-up when the guest does.
void startAgain() {
    for (const Spectator& v : s.race.spectators) s.waitingSpectators.push_back(v.peer);
    s.race = freshRace(s.race.number + 1, s.race.nextSetUp);
}

}  // namespace netsession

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
    using netsession::Role;
    using netsession::s;
    s.opt = options;
    s.role = options.hosting ? Role::Host : options.watching ? Role::Spectator : Role::Guest;
    s.race = netsession::freshRace(1, false);
    ext.keysFromElsewhere = s.role == Role::Spectator;
    ext.wrapPasses = netsession::wrapPasses;
    ext.beforeSetUp = netsession::beforeSetUp;
    ext.afterResults = netsession::afterResults;
    ext.raceAgain = netsession::raceAgain;
    return ext;
}
