// SPDX-License-Identifier: GPL-3.0-or-later
// The host of a network race: it listens (or opens a room on a relay) while its dialogue
// runs, builds the set-up the guest and spectators take, and waits at the first pass until
// its guest is ready.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/answers.h"
#include "core/edition.h"
#include "core/track_files.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#ifndef __EMSCRIPTEN__
#include "net/local_addresses.h"
#endif
#include "net/race_hash.h"
#include "net/relay_client.h"
#ifndef __EMSCRIPTEN__
#ifdef DUORACE_NET_WEBSOCKET
#include "net/site_server.h"
#endif
#endif
#include "net/session_state.h"
#include "platform/game_folders.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/regular_file.h"
#include "platform/runtime_error.h"
#include "platform/window_console.h"

namespace netsession {

namespace {

// ENet peers: the guest, the spectators and a few more to refuse politely.
constexpr int peerSlots = 1 + maxSpectators + 4;

// The named track as the host's own set-up read it: a regular file along the game's search
// path, the bytes a track holds at most.
std::vector<std::uint8_t> trackBytes(const std::string& name, bool& present) {
    present = false;
    std::vector<std::uint8_t> bytes;
    if (name.find('\0') != std::string::npos) return bytes;
    bool notRegular = false;
    const int fd = openRegularFile(findGameFile(name), notRegular);
    if (fd < 0) return bytes;
    present = true;
    bytes.resize(trackFileBytes);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return bytes;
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
    s.race.setUp = true;
}

// The host's pump ends with its dialogue, or with the program when the set-up ends it: a
// thread still running at the exit would abort the program.
void stopPump() {
    s.pumping = false;
    if (s.pump.joinable()) s.pump.join();
}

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

// A line of where the host waits, on its text screen now and again while it waits for a player.
void noteWhereHostWaits(const std::string& line) {
    if (!windowConsoleActive()) return;
    windowConsoleNote(line);
    s.hostNote += (s.hostNote.empty() ? "" : "\n") + line;
}

#ifndef __EMSCRIPTEN__
// The host's text screen says where it waits and what its guest joins.
void showHosting() {
    if (!windowConsoleActive()) return;
    std::string addresses;
    for (const std::string& a : localAddresses()) addresses += (addresses.empty() ? "" : "  ") + a;
    noteWhereHostWaits("hosting on port " + std::to_string(transportPort()) + ", waiting for a player");
    noteWhereHostWaits("this machine: " + (addresses.empty() ? std::string("no network address") : addresses));
}
#endif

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
    // The text screen is 80 columns wide: the code, and the friend's command on a line of its own.
    noteWhereHostWaits("room code " + code + " on the relay " + relayName() + "; a friend joins with");
    noteWhereHostWaits("  duorace --join " + code + " --relay " + relayName());
    noteWhereHostWaits("  or with the code on the page");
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

}  // namespace

// The named track's bytes as this side's set-up would take them: "" when they make a track,
// else what is wrong with them (as readNamedTrack says it).
std::string trackFault(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < static_cast<std::size_t>(trackFileBytes))
        return "it is shorter than a track's " + std::to_string(trackFileBytes) + " bytes";
    auto track = std::make_unique<Track>();
    decodeTrack(bytes.data(), bytes.size(), *track);
    return checkTrack(*track, edition->viewCount, edition->views[0].rowsAbove);
}

void openHost(bool replaying, GivenAnswers& given) {
    if (!s.opt.relay.empty()) {
        openRelayRoom();
        hostDialogue(replaying, given);
        return;
    }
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
    const std::string line = site.empty()
                                 ? "the page is missing (no site folder); a page served elsewhere joins with ws://" +
                                       link.substr(std::strlen("http://"))
                                 : "a browser joins at " + link;
    std::fprintf(stderr, "%s: %s\n", programName(), line.c_str());
    noteWhereHostWaits(line);
#endif
    hostDialogue(replaying, given);
}

void hostHandshake() {
    stopPump();
    if (answers.playerCount != 2)
        fatalError(2, "a network race has two players: the first answer (the player count) must be 2");
    buildSetup();
    // The guest and the spectators record the set-up's answers (the dialogue's answers as
    // it took them, without the ones it read again); the host's recording holds the same.
    recordAnswersAs(answerLines(s.setup.answers));
    if (s.race.number > 1) offerSetup();
    for (const TransportEvent& e : s.pumped) handle(e);
    s.pumped.clear();
    for (int v : s.waitingSpectators) welcomeSpectator(v);
    s.waitingSpectators.clear();
    // The race's screen shows the empty track until the guest is ready: the text screen says
    // where the host waits instead, and Esc there ends the wait as closing the window does.
    const bool first = s.race.number == 1;
    if (first) showTextInstead(s.hostNote, "Esc: end");
    while (!s.race.started) {
        service(5);
        keepWindow();
        if (first ? endTyped() : keyboardQuitRequested()) failNow("closed before a player joined");
        if (relayRoomGone()) failNow("the relay ended the room before a player joined; no race");
        if (s.race.number > 1 && s.peer < 0) failNow("the guest left before the next race");
        if (s.race.ending) quitBeforeRace();
        checkReady();
    }
    showRaceAgain();
}

}  // namespace netsession
