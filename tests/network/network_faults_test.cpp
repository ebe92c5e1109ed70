// SPDX-License-Identifier: GPL-3.0-or-later
// Network races that go wrong: a host whose set-up cannot be read or whose track cannot be
// used, a host whose own set-up fails, a signal on either side, a link losing a quarter of
// its packets, a spectator that stops reading. Each ends both sides the same way, with the
// exit code README gives, in bounded time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/track_files.h"
#include "net/messages.h"
#include "net/transport.h"
#include "network/net_processes.h"
#include "support/fixtures.h"

namespace {

const std::string netDelay = "--net-delay=1000";

// Keys far ahead: the race runs until a signal or a test ends it.
constexpr long never = 50'000'000;

// The keys before the Esc at esc.
std::vector<std::pair<long, std::string>> keysBefore(std::vector<std::pair<long, std::string>> keys, long esc) {
    std::erase_if(keys, [&](const auto& k) { return k.first >= esc; });
    keys.push_back({esc, "27"});
    return keys;
}

std::string hostDemo(long esc) {
    return demoText(16838, 424304, "b", 10,
                    keysBefore({{40, "0 75"}, {420, "0 77"}, {1200, "0 75"}, {2100, "0 75"}}, esc));
}

std::string guestDemo(long esc) {
    return demoText(1, 2, "ignored", 0, keysBefore({{10, "0 77"}, {250, "0 75"}, {1300, "0 77 0 77"}}, esc));
}

struct Pair {
    std::string host, guest;
};

Pair folders(const std::string& name, long hostEsc, long guestEsc) {
    Pair p{gameFolder(name + "/host"), gameFolder(name + "/guest", {"b.ort"})};
    writeFileText(p.host + "/h.demo", hostDemo(hostEsc));
    writeFileText(p.guest + "/g.demo", guestDemo(guestEsc));
    return p;
}

std::vector<std::string> hostArgs() {
    return {"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", netDelay};
}

std::vector<std::string> joinArgs(int port) {
    return {"--join", "127.0.0.1:" + std::to_string(port), "--headless", "--replay", "g.demo", "--trace", "t",
            netDelay};
}

std::unique_ptr<Process> relay(const std::string& folder, int to, const std::vector<std::string>& link) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> args{"--to", std::to_string(to), "--idle", "30"};
    args.insert(args.end(), link.begin(), link.end());
    return std::make_unique<Process>(folder, relayBinary, args);
}

// This test process as the host of a race: it listens, waits for a guest's hello and sends
// it the set-up given, then keeps answering the link until the guest has ended.
int guestOfAFakeHost(const std::string& folder, const std::vector<std::uint8_t>& setup, std::string& err) {
    EXPECT_TRUE(transportListen(0, 4, nullptr));
    Process guest(folder, duoraceBinary, joinArgs(transportPort()));
    bool sent = false;
    const double until = guest.secondsSinceStart() + 10;
    while (guest.running() && guest.secondsSinceStart() < until) {
        TransportEvent e;
        if (!transportPoll(e, 5)) continue;
        if (e.kind == TransportEvent::Kind::Received && !sent) {
            transportSend(e.peer, setup, true);
            sent = true;
        }
    }
    // A guest still waiting would end only by the parting below: it must have ended by itself.
    const bool waiting = guest.running();
    guest.kill();
    transportClose();
    const int code = guest.finish(1);
    err = guest.err();
    return waiting ? -1 : code;
}

SetupMessage goodSetup() {
    SetupMessage m;
    m.programVersion = "1.0.0";
    m.seeds[0] = 1;
    m.seeds[1] = 2;
    m.answers.playerCount = 2;
    m.answers.trackName = "b";
    m.answers.speed = 10;
    m.answers.weather = 'o';
    return m;
}

}  // namespace

TEST(NetworkFaults, AGuestEndsWithExitFiveOnASetUpItCannotRead) {
    TempDir dir;
    const std::string guest = gameFolder("guest");
    writeFileText(guest + "/g.demo", guestDemo(5000));
    SetupMessage three = goodSetup();
    three.answers.playerCount = 3;
    SetupMessage tracked = goodSetup();
    tracked.trackPresent = true;
    tracked.trackBytes.assign(10, 1);
    std::vector<std::uint8_t> wideTrack = encodeMessage(tracked);
    // The track's size sits before its 10 bytes and the 8 of the picture hash.
    const std::size_t size = wideTrack.size() - 8 - 10 - 2;
    wideTrack[size] = 60000 & 0xff;
    wideTrack[size + 1] = 60000 >> 8;
    std::vector<std::uint8_t> cut = encodeMessage(goodSetup());
    cut.resize(cut.size() - 5);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"a track of 60,000 bytes", wideTrack, "the track size is out of range"},
        {"three players", encodeMessage(three), "the player count is not 2"},
        {"cut short", cut, "the message ends inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(guestOfAFakeHost(guest, c.bytes, err), 5) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

TEST(NetworkFaults, AHostsTrackTheGuestCannotUseEndsTheGuestWithExitFive) {
    TempDir dir;
    const std::string guest = gameFolder("guest");
    writeFileText(guest + "/g.demo", guestDemo(5000));
    const std::vector<std::uint8_t> zakl = readFile(guest + "/zakl.ort");
    ASSERT_EQ(zakl.size(), static_cast<std::size_t>(trackFileBytes));
    std::vector<std::uint8_t> badTile = zakl;
    badTile[0] = 16;  // the first cell's tile code
    const struct {
        const char* name;
        std::string track;
        std::vector<std::uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"junk named as the default track", "zakl", std::vector<std::uint8_t>(300, 0xee), "shorter"},
        {"junk under another name", "b", std::vector<std::uint8_t>(300, 0xee), "shorter"},
        {"a tile code the game has not", "b", badTile, "tile code 16"},
        {"the default track's name, not there", "zakl", {}, "not there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMessage m = goodSetup();
        m.answers.trackName = c.track;
        m.trackPresent = !c.bytes.empty();
        m.trackBytes = c.bytes;
        std::string err;
        EXPECT_EQ(guestOfAFakeHost(guest, encodeMessage(m), err), 5) << err;
        EXPECT_NE(err.find("the host's track " + c.track + " cannot be used"), std::string::npos) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        // The guest's own default track is not to blame, and is left as it was.
        EXPECT_EQ(err.find("zakl.ort"), std::string::npos) << err;
        EXPECT_TRUE(readFile(guest + "/zakl.ort") == zakl);
    }
}

// A host whose own track is refused races on the default track; the guest, told the track
// is not there, does the same: the same race on both sides.
TEST(NetworkFaults, AHostsRefusedTrackIsTheDefaultTrackOnBothSides) {
    TempDir dir;
    const Pair p = folders("short", 2500, 5000);
    writeFileText(p.host + "/b.ort", "too short for a track");
    Process host(p.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 10);
    ASSERT_GT(port, 0) << host.err();
    Process guest(p.guest, duoraceBinary, joinArgs(port));
    EXPECT_EQ(guest.finish(60), 0) << guest.err();
    EXPECT_EQ(host.finish(10), 0) << host.err();
    EXPECT_NE(host.err().find("b.ort: the file is shorter"), std::string::npos) << host.err();
    EXPECT_NE(guest.err().find("b.ort: not found; racing on the default track"), std::string::npos) << guest.err();
    EXPECT_GT(lineCount(p.host + "/t"), 2500u);
    EXPECT_TRUE(fileText(p.host + "/t") == fileText(p.guest + "/t"));
}

// A host whose set-up fails before the race ends with the set-up's own code, as it would
// without the network: no abort from the thread that serves the link during the dialogue.
TEST(NetworkFaults, AHostsFailedSetUpEndsWithTheSetUpsOwnCode) {
    TempDir dir;
    const std::string base = demoText(1, 2, "b", 10, {{3000, "27"}});
    auto answered = [](const std::vector<std::string>& answers) {
        std::string d = "demo 1\nseeds 1 2\n";
        for (const std::string& a : answers) d += "answer " + a + "\n";
        return d + "keys 3000 27\n";
    };
    const struct {
        const char* name;
        std::string demo;
        std::vector<std::string> without;
        int exit;
        const char* message;
    } cases[] = {
        {"one player", answered({"1", "n", "b", "10", "o"}), {}, 2, "a network race has two players"},
        {"a speed abc", answered({"2", "n", "b", "abc", "o"}), {}, 106, "Runtime error 106"},
        {"a demo out of answers", answered({"2", "n"}), {}, 2, ""},
        {"a missing picture", base, {"oroad.ksp"}, 2, "Runtime error 2"},
        {"no zakl.ort", base, {"zakl.ort"}, 1, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = gameFolder("host" + std::to_string(n++), c.without);
        writeFileText(folder + "/h.demo", c.demo);
        Process host(folder, duoraceBinary, {"--host", "0", "--headless", "--replay", "h.demo"});
        EXPECT_EQ(host.finish(20), c.exit) << host.err();
        EXPECT_NE(host.err().find(c.message), std::string::npos) << host.err();
        EXPECT_EQ(host.err().find("terminate"), std::string::npos) << host.err();
    }
}

// SIGTERM, SIGINT or SIGHUP on either side ends the race as that side's Esc would: both
// sides end at the same pass with the same results, the signalled one with 128 + N.
TEST(NetworkFaults, ASignalOnEitherSideEndsBothAtTheSamePass) {
    TempDir dir;
    const struct {
        int sig;
        bool onHost;
    } cases[] = {{SIGTERM, true}, {SIGINT, false}, {SIGHUP, true}, {SIGTERM, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.onHost ? " to the host" : " to the guest"));
        const Pair p = folders("race" + std::to_string(n++), never, never);
        Process host(p.host, duoraceBinary, hostArgs());
        const int port = host.port(true, 10);
        ASSERT_GT(port, 0) << host.err();
        Process guest(p.guest, duoraceBinary, joinArgs(port));
        const double until = host.secondsSinceStart() + 30;
        while (tracedPasses(c.onHost ? p.host : p.guest) < 500 && host.running() && guest.running() &&
               host.secondsSinceStart() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(tracedPasses(c.onHost ? p.host : p.guest), 500u) << host.err() << guest.err();
        ::kill((c.onHost ? host : guest).pid(), c.sig);
        const int hostExit = host.finish(30), guestExit = guest.finish(30);
        EXPECT_EQ(hostExit, c.onHost ? 128 + c.sig : 0) << host.err();
        EXPECT_EQ(guestExit, c.onHost ? 0 : 128 + c.sig) << guest.err();
        EXPECT_NE(host.out().find(" Prvni hrac : "), std::string::npos) << host.out();
        EXPECT_EQ(host.out(), guest.out());
        EXPECT_GE(lineCount(p.host + "/t"), 500u);
        EXPECT_TRUE(fileText(p.host + "/t") == fileText(p.guest + "/t"))
            << lineCount(p.host + "/t") << " and " << lineCount(p.guest + "/t") << " passes";
        EXPECT_EQ(host.err().find("left"), std::string::npos) << host.err();
        EXPECT_EQ(guest.err().find("left"), std::string::npos) << guest.err();
    }
}

// A quarter of the packets lost each way: the race finishes the same on both sides, or
// (were the link to go dead) both end the same way within the silence limit. Never a side
// that gives up alone while the other waits.
TEST(NetworkFaults, AQuarterOfThePacketsLostEndsBothSidesAlike) {
    TempDir dir;
    struct Run {
        Pair p;
        std::unique_ptr<Process> host, relay, guest;
    };
    // Short races, many of them: the set-up's few reliable messages, each alone on the link,
    // are where a side used to give up.
    const char* delays[] = {"5-40", "20-150", "100-400"};
    std::vector<Run> runs(12);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
        r.p = folders("loss" + std::to_string(i), 700, 5000);
        r.host = std::make_unique<Process>(r.p.host, duoraceBinary, hostArgs());
        const int port = r.host->port(true, 10);
        ASSERT_GT(port, 0) << r.host->err();
        r.relay = relay(r.p.guest + "/../relay", port,
                        {"--delay", delays[i % 3], "--drop", "25", "--seed", std::to_string(11 + i)});
        const int relayPort = r.relay->port(false, 10);
        ASSERT_GT(relayPort, 0);
        r.guest = std::make_unique<Process>(r.p.guest, duoraceBinary, joinArgs(relayPort));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("race " + std::to_string(i));
        Run& r = runs[i];
        const int guestExit = r.guest->finish(120);
        const double guestEnded = r.guest->secondsSinceStart();
        const int hostExit = r.host->finish(10);
        const std::string why = r.host->err() + r.guest->err();
        ASSERT_EQ(hostExit, guestExit) << why;
        if (hostExit == 0) {
            EXPECT_GT(lineCount(r.p.host + "/t"), 700u);
            EXPECT_TRUE(fileText(r.p.host + "/t") == fileText(r.p.guest + "/t")) << why;
        } else {
            EXPECT_EQ(hostExit, 5) << why;
            EXPECT_NE(r.host->err().find("no word from the guest for 5 s"), std::string::npos) << why;
            EXPECT_NE(r.guest->err().find("no word from the host for 5 s"), std::string::npos) << why;
            EXPECT_LT(r.host->secondsSinceStart() - guestEnded, 8.0) << why;
        }
    }
}

// A spectator that connects and then stops reading costs its own feed, nothing more: the
// host drops it, and the players race on to the same end. One that stalls a moment and
// reads again is kept.
TEST(NetworkFaults, ASpectatorThatStopsReadingIsDroppedAndTheRaceGoesOn) {
    TempDir dir;
    const Pair p = folders("stalled", never, never);
    Process host(p.host, duoraceBinary, {"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t"});
    const int port = host.port(true, 10);
    ASSERT_GT(port, 0) << host.err();
    // A slow link keeps the race going for the seconds the test needs.
    std::unique_ptr<Process> link = relay(p.guest + "/../relay", port, {"--delay", "20-30"});
    const int relayPort = link->port(false, 10);
    ASSERT_GT(relayPort, 0);
    Process guest(
        p.guest, duoraceBinary,
        {"--join", "127.0.0.1:" + std::to_string(relayPort), "--headless", "--replay", "g.demo", "--trace", "t"});
    ASSERT_TRUE(host.waitFor(true, "the race begins", 20)) << host.err() << guest.err();

    // This test as the spectator: it says hello and ready, takes its first keys, then reads
    // nothing for a while.
    const int hostPeer = transportConnect("127.0.0.1", static_cast<std::uint16_t>(port), 5000);
    ASSERT_GE(hostPeer, 0);
    transportSend(hostPeer, encodeMessage(HelloMessage{netProtocolVersion, NetRole::Spectator}), true);
    int keys = 0;
    bool readySent = false;
    auto read = [&](double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            TransportEvent e;
            if (!transportPoll(e, 5) || e.kind != TransportEvent::Kind::Received) continue;
            NetMessage m;
            std::string error;
            ASSERT_TRUE(decodeMessage(e.data.data(), e.data.size(), m, error)) << error;
            if (const auto* setup = std::get_if<SetupMessage>(&m); setup && !readySent) {
                transportSend(hostPeer, encodeMessage(ReadyMessage{setup->programVersion, setup->dataHash}), true);
                readySent = true;
            }
            if (std::holds_alternative<KeysMessage>(m)) ++keys;
        }
    };
    read(3);
    ASSERT_TRUE(readySent);
    ASSERT_GT(keys, 0) << "the spectator was never fed";
    // A hiccup (a busy machine, a link's stall) of a few seconds costs it nothing: here that
    // is past the 150 messages that mark a spectator behind (about 40 a second).
    std::this_thread::sleep_for(std::chrono::seconds(5));
    read(2);
    keys = 0;
    read(2);
    EXPECT_GT(keys, 0) << "a spectator behind for a moment was dropped";
    // Stopped for good, it is dropped once it has been behind for 5 s.
    std::this_thread::sleep_for(std::chrono::seconds(16));
    ASSERT_TRUE(host.running()) << host.err();
    ASSERT_TRUE(guest.running()) << guest.err();
    // What reached this side's socket before the host gave up on it is read now; after that
    // nothing more comes.
    read(3);
    keys = 0;
    read(2);
    EXPECT_EQ(keys, 0) << "the host still feeds a spectator that stopped reading";
    transportForget(hostPeer);
    transportClose();

    ::kill(host.pid(), SIGTERM);
    EXPECT_EQ(host.finish(30), 128 + SIGTERM) << host.err();
    EXPECT_EQ(guest.finish(30), 0) << guest.err();
    EXPECT_TRUE(fileText(p.host + "/t") == fileText(p.guest + "/t"));
}
