// SPDX-License-Identifier: GPL-3.0-or-later
// Races through duorace-relay on 127.0.0.1: a host opens a room, a guest and a spectator join
// by its code over ENet or WebSocket, and all three race the same race; the relay's refusals
// (unknown codes, taken codes, its limits) reach the player as a line; hostile peers (floods,
// oversized messages, a host naming a peer it has not, a thousand silent connections) are
// ended while another room races on; a relay killed mid-race ends the race on both sides.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "net/relay_protocol.h"
#include "net/transport.h"
#include "network/net_processes.h"
#include "support/fixtures.h"
#include "support/resident_memory.h"

namespace {

const std::string netDelay = "--net-delay=1000";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif

std::string hostDemo(long esc = 3000) {
    return demoText(16838, 424304, "b", 10,
                    {{40, "0 75"}, {300, "0 75 0 75"}, {420, "0 77"}, {1200, "0 75"}, {2100, "0 75"}, {esc, "27"}});
}

std::string guestDemo(long esc = 5000) {
    return demoText(1, 2, "ignored", 0, {{10, "0 77"}, {250, "0 77"}, {900, "0 75"}, {2000, "0 75"}, {esc, "27"}});
}

struct RoomRelay {
    std::unique_ptr<Process> process;
    int port = -1;
    explicit RoomRelay(const std::string& folder, const std::vector<std::string>& limits = {}) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> args{"--port", "0"};
        args.insert(args.end(), limits.begin(), limits.end());
        process = std::make_unique<Process>(std::filesystem::absolute(folder).string(), roomRelayBinary, args);
        port = process->port(true, 5);
    }
    std::string at(const std::string& scheme = "") const { return scheme + "127.0.0.1:" + std::to_string(port); }
    long residentKb() const { return ::residentKb(process->pid()); }
};

// The code a relayed host was given, once it says it.
std::string codeOf(Process& host) {
    const std::string marker = "the room's code is ";
    if (!host.waitFor(true, marker, 10)) return "";
    const std::string err = host.err();
    return err.substr(err.find(marker) + marker.size(), 7);
}

std::vector<std::string> raceArgs(const std::string& demo) {
    return {"--headless", "--replay", demo, "--trace", "t", "--record", "r", netDelay};
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string replayTrace(const std::string& hostFolder, const std::string& demo) {
    std::filesystem::copy_file(demo, hostFolder + "/replayed.demo", std::filesystem::copy_options::overwrite_existing);
    Process p(hostFolder, duoraceBinary, {"--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"});
    EXPECT_EQ(p.finish(30), 0) << p.err();
    return fileText(hostFolder + "/replayed.trace");
}

// The environment of a player who has set up no relay of its own.
std::vector<std::string> noRelaySetUp(const std::string& home) { return {"HOME=" + home, "XDG_CONFIG_HOME="}; }

}  // namespace

TEST(RelayRooms, HostGuestAndSpectatorRaceOneRaceByCodeOverEitherLink) {
    TempDir dir;
    const struct {
        const char* name;
        std::string host, guest, watcher;  // "" ENet, "ws://" WebSocket
    } cases[] = {
        {"all over ENet", "", "", ""},
        {"the guest over WebSocket", "", "ws://", "ws://"},
        {"the host over WebSocket", "ws://", "", ""},
    };
    std::string first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("race");
        RoomRelay relay("race/relay");
        ASSERT_GT(relay.port, 0) << relay.process->err();
        const std::string host = gameFolder("race/host"), guest = gameFolder("race/guest", {"b.ort"});
        const std::string viewer = gameFolder("race/viewer", {"b.ort"});
        writeFileText(host + "/h.demo", hostDemo());
        writeFileText(guest + "/g.demo", guestDemo());
        Process h(host, duoraceBinary, with({"--host", "--relay", relay.at(c.host)}, raceArgs("h.demo")));
        const std::string code = codeOf(h);
        ASSERT_EQ(code, normalRoomCode(code)) << h.err();
        // The spectator first: it waits for the race, which is over in a moment without a window.
        Process w(viewer, duoraceBinary,
                  {"--watch", code, "--relay", relay.at(c.watcher), "--headless", "--trace", "t", netDelay});
        ASSERT_TRUE(w.waitFor(true, "waiting for the host's set-up", 20)) << w.err();
        Process g(guest, duoraceBinary, with({"--join", code, "--relay", relay.at(c.guest)}, raceArgs("g.demo")));
        EXPECT_EQ(g.finish(60), 0) << g.err();
        EXPECT_EQ(h.finish(10), 0) << h.err();
        EXPECT_EQ(w.finish(30), 0) << w.err();
        const std::string trace = fileText(host + "/t");
        ASSERT_GT(lineCount(host + "/t"), 2900u);
        EXPECT_TRUE(fileText(guest + "/t") == trace);
        EXPECT_TRUE(fileText(viewer + "/t") == trace);
        EXPECT_EQ(g.out(), h.out());
        EXPECT_TRUE(replayTrace(host, host + "/r") == trace);
        EXPECT_TRUE(replayTrace(host, guest + "/r") == trace);
        // The link changes nothing: the keys alone decide the race.
        if (first.empty()) first = trace;
        EXPECT_TRUE(trace == first);
        // The room ended with its host.
        EXPECT_TRUE(relay.process->waitFor(true, "room " + code + " ended", 10)) << relay.process->err();
    }
}

TEST(RelayRooms, EachRefusalReachesThePlayerAndTheRelaysLog) {
    TempDir dir;
    RoomRelay relay("relay", {"--rooms", "3", "--rooms-per-address", "2"});
    ASSERT_GT(relay.port, 0);
    const std::string home = std::filesystem::absolute(".").string();
    const std::string folder = gameFolder("p");
    writeFileText(folder + "/h.demo", hostDemo());
    auto run = [&](const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        Process p(folder, duoraceBinary, with(args, {"--headless", "--replay", "h.demo"}),
                  env.empty() ? noRelaySetUp(home) : env);
        const int code = p.finish(20);
        return std::make_pair(code, p.err());
    };
    // A host that asks for a code holds it; a second host asking for it is refused.
    Process first(folder, duoraceBinary,
                  {"--host", "--relay", relay.at(), "--room", "k7q-4mx", "--headless", "--replay", "h.demo"});
    EXPECT_EQ(codeOf(first), "K7Q-4MX") << first.err();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exit;
        std::string said;
    } cases[] = {
        {"a code no room has", {"--join", "ABC-DEF", "--relay", relay.at()}, 5, "no room has that code"},
        {"a spectator's code no room has",
         {"--watch", "abcdef", "--relay", relay.at("ws://")},
         5,
         "no room has that code"},
        {"a code taken", {"--host", "--relay", relay.at(), "--room", "K7Q-4MX"}, 5, "another host has that code"},
        {"no relay named", {"--join", "ABC-DEF"}, 2, "a relay must be named"},
        {"a relay with an address", {"--join", "127.0.0.1", "--relay", relay.at()}, 2, "takes a room's code"},
        {"a code of look-alikes", {"--host", "--relay", relay.at(), "--room", "OIL-123"}, 2, "--room takes a code"},
        {"no relay there", {"--join", "ABC-DEF", "--relay", "127.0.0.1:1"}, 5, "cannot reach the relay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [exit, err] = run(c.args);
        EXPECT_EQ(exit, c.exit) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // The relay set up by the player: DUORACE_RELAY, else the settings file.
    EXPECT_NE(run({"--join", "ABC-DEF"}, {"HOME=" + home, "DUORACE_RELAY=" + relay.at()})
                  .second.find("no room has that code"),
              std::string::npos);
    std::filesystem::create_directories("config/duorace");
    writeFileText("config/duorace/settings", "# mine\nrelay = " + relay.at() + "\n");
    EXPECT_NE(run({"--join", "ABC-DEF"}, {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"})
                  .second.find("no room has that code"),
              std::string::npos);
    // The relay's limits: rooms per address, then rooms at once.
    Process second(folder, duoraceBinary, {"--host", "--relay", relay.at("ws://"), "--headless", "--replay", "h.demo"});
    EXPECT_FALSE(codeOf(second).empty()) << second.err();
    const auto [exit, err] = run({"--host", "--relay", relay.at()});
    EXPECT_EQ(exit, 5);
    EXPECT_NE(err.find("this address holds all the rooms one address may"), std::string::npos) << err;
    RoomRelay small("small", {"--rooms", "1"});
    Process only(folder, duoraceBinary, {"--host", "--relay", small.at(), "--headless", "--replay", "h.demo"});
    EXPECT_FALSE(codeOf(only).empty()) << only.err();
    const auto [fullExit, fullErr] = run({"--host", "--relay", small.at()});
    EXPECT_EQ(fullExit, 5);
    EXPECT_NE(fullErr.find("the relay holds all the rooms it takes"), std::string::npos) << fullErr;
    // A room where nothing happens ends, and its host with it.
    RoomRelay idle("idle", {"--idle", "1"});
    const auto [idleExit, idleErr] = run({"--host", "--relay", idle.at()});
    EXPECT_EQ(idleExit, 5);
    EXPECT_NE(idleErr.find("the relay says: nothing happened in the room for too long"), std::string::npos) << idleErr;
    EXPECT_NE(idleErr.find("the relay ended the room before a player joined"), std::string::npos) << idleErr;
    const std::string log = relay.process->err() + small.process->err();
    for (const char* line :
         {"127.0.0.1: no room has that code (its host may have left): ABC-DEF",
          "127.0.0.1: another host has that code: K7Q-4MX", "one address may", "the relay holds all the rooms"})
        EXPECT_NE(log.find(line), std::string::npos) << log;
}

TEST(RelayRooms, HostilePeersAreEndedWhileAnotherRoomRacesOn) {
    TempDir dir;
    RoomRelay relay("relay", {"--rooms-per-address", "50"});
    ASSERT_GT(relay.port, 0);
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    // A long race: the strangers come and go while it runs.
    writeFileText(host + "/h.demo", hostDemo(60000));
    writeFileText(guest + "/g.demo", guestDemo(70000));
    Process h(host, duoraceBinary, with({"--host", "--relay", relay.at()}, raceArgs("h.demo")));
    const std::string code = codeOf(h);
    ASSERT_FALSE(code.empty()) << h.err();
    // A slow link keeps the race going while the strangers try.
    std::filesystem::create_directories("link");
    Process link(std::filesystem::absolute("link").string(), relayBinary,
                 {"--to", std::to_string(relay.port), "--idle", "20", "--delay", "60-80"});
    const int linkPort = link.port(false, 5);
    ASSERT_GT(linkPort, 0);
    Process g(guest, duoraceBinary,
              with({"--join", code, "--relay", "127.0.0.1:" + std::to_string(linkPort)}, raceArgs("g.demo")));
    ASSERT_TRUE(h.waitFor(true, "a player joined", 20)) << h.err() << g.err();
    const long before = relay.residentKb();

    auto refusal = [](int peer) {
        RelayMessage m;
        TransportEvent e;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until)
            if (transportPoll(e, 50) && e.peer == peer && e.kind == TransportEvent::Kind::Received &&
                decodeRelay(e.data.data(), e.data.size(), m) && m.kind == RelayKind::Refused)
                return m.reason;
        return RelayRefusal::Malformed;
    };
    auto opened = [](RelayKind kind, const std::string& code) { return encodeRelay(roomRequest(kind, code)); };
    auto dataTo = [](std::uint16_t peer, std::size_t bytes) {
        RelayMessage m = relayOf(RelayKind::Data);
        m.peer = peer;
        m.data.assign(bytes, 7);
        return encodeRelay(m);
    };
    const struct {
        const char* name;
        std::string scheme;
        RelayRefusal expected;
        std::vector<std::pair<std::vector<std::uint8_t>, int>> sends;  // a message, and how many times
    } cases[] = {
        {"a flood of messages", "", RelayRefusal::Flood, {{opened(RelayKind::Join, code), 1}, {{5, 1, 2, 3}, 20000}}},
        // Few messages, but more bytes than two seconds' worth of the relay's allowance.
        {"a flood of bytes",
         "ws://",
         RelayRefusal::Flood,
         {{opened(RelayKind::Join, code), 1}, {std::vector<std::uint8_t>(20000, 5), 40}}},
        // Past the relay's limit, within the WebSocket link's.
        {"an oversized message",
         "ws://",
         RelayRefusal::TooLarge,
         {{opened(RelayKind::Open, ""), 1}, {dataTo(1, 22000), 1}}},
        {"an oversized datagram",
         "",
         RelayRefusal::TooLarge,
         {{opened(RelayKind::Open, ""), 1}, {dataTo(1, 22000), 1}}},
        {"a host naming a peer it has not",
         "",
         RelayRefusal::WrongPeer,
         {{opened(RelayKind::Open, ""), 1}, {dataTo(999, 2), 1}}},
        {"a stranger that opens with a game message", "ws://", RelayRefusal::Malformed, {{{1, 3, 0, 1}, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int peer = transportConnect(c.scheme + "127.0.0.1", static_cast<std::uint16_t>(relay.port), 5000);
        ASSERT_GE(peer, 0);
        for (const auto& [bytes, times] : c.sends)
            for (int i = 0; i < times; ++i) transportSend(peer, bytes, bytes.size() > 4);
        transportFlush();
        EXPECT_EQ(static_cast<int>(refusal(peer)), static_cast<int>(c.expected));
        transportClose();
    }
    // A thousand connections that never say a word, from 250 sockets.
    Process silent(std::filesystem::absolute(".").string(), hostilePeerBinary,
                   {"--to", std::to_string(relay.port), "flood", "250", "4", "--for", "25"});
    EXPECT_TRUE(h.running()) << "the race was over before the strangers came";
    // One that joins the race's room and never says a word: the host lets it go within 5 s.
    const int quiet = transportConnect("127.0.0.1", static_cast<std::uint16_t>(relay.port), 5000);
    ASSERT_GE(quiet, 0);
    transportSend(quiet, encodeRelay(roomRequest(RelayKind::Join, code)), true);
    transportFlush();
    // The host parts from it; the room does not end (the relay would say so first).
    bool letGo = false, roomEnded = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (TransportEvent e; !letGo && std::chrono::steady_clock::now() < until;) {
        if (!transportPoll(e, 50) || e.peer != quiet) continue;
        letGo = e.kind == TransportEvent::Kind::Disconnected;
        RelayMessage m;
        roomEnded = roomEnded || (decodeRelay(e.data.data(), e.data.size(), m) && m.kind == RelayKind::Refused);
    }
    EXPECT_TRUE(letGo);
    EXPECT_FALSE(roomEnded);
    transportClose();
    EXPECT_EQ(silent.finish(30), 0) << silent.out();
    EXPECT_EQ(g.finish(60), 0) << g.err();
    EXPECT_EQ(h.finish(10), 0) << h.err();
    EXPECT_TRUE(fileText(guest + "/t") == fileText(host + "/t"));
    EXPECT_GT(lineCount(host + "/t"), 59900u);
    // Nothing of theirs stays: a few MB at most for all of it (AddressSanitizer holds what is
    // freed for a while, which counts as the relay's too).
    EXPECT_LT(relay.residentKb() - before, sanitizedBuild ? 128 * 1024 : 16 * 1024) << before;
    const std::string log = relay.process->err();
    for (const char* line : {"more messages a second", "larger than any", "not in the room", "could not read"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(RelayRooms, ARelayKilledMidRaceEndsItOnBothSidesWithTheirRecordings) {
    TempDir dir;
    RoomRelay relay("relay");
    ASSERT_GT(relay.port, 0);
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    writeFileText(host + "/h.demo", hostDemo(50'000'000));
    writeFileText(guest + "/g.demo", guestDemo(50'000'000));
    Process h(host, duoraceBinary, with({"--host", "--relay", relay.at()}, raceArgs("h.demo")));
    const std::string code = codeOf(h);
    ASSERT_FALSE(code.empty()) << h.err();
    Process g(guest, duoraceBinary, with({"--join", code, "--relay", relay.at()}, raceArgs("g.demo")));
    const double until = h.secondsSinceStart() + 20;
    while (tracedPasses(host) < 500 && h.running() && h.secondsSinceStart() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(tracedPasses(host), 500u) << h.err() << g.err();
    relay.process->kill();
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_EQ(h.finish(15), 5) << h.err();
    EXPECT_EQ(g.finish(15), 5) << g.err();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count(), 8.0);
    for (const Process* p : {&h, &g}) EXPECT_NE(p->out().find(" Prvni hrac : "), std::string::npos) << p->err();
    // Each side's recording replays to its own trace.
    EXPECT_TRUE(replayTrace(host, host + "/r") == fileText(host + "/t"));
    EXPECT_TRUE(replayTrace(host, guest + "/r") == fileText(guest + "/t"));
    // A new relay on the same port takes new rooms: only the old ones were lost.
    // The killed relay's port may be held a moment longer (or taken by another program
    // meanwhile, in a busy run): the new relay is given a few tries.
    std::unique_ptr<Process> again;
    for (int attempt = 0; attempt < 10; ++attempt) {
        again = std::make_unique<Process>(std::filesystem::absolute("relay").string(), roomRelayBinary,
                                          std::vector<std::string>{"--port", std::to_string(relay.port)});
        if (again->waitFor(true, "listening on port", 10)) break;
        again.reset();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ASSERT_TRUE(again) << "no relay could listen on port " << relay.port << " again";
    Process h2(host, duoraceBinary, with({"--host", "--relay", relay.at()}, raceArgs("h.demo")));
    EXPECT_FALSE(codeOf(h2).empty()) << h2.err();
}

TEST(RelayRooms, ARoomTakesAGuestAndOneMoreAndRefusesTheNext) {
    TempDir dir;
    RoomRelay relay("relay");
    ASSERT_GT(relay.port, 0);
    const std::string folder = gameFolder("p");
    writeFileText(folder + "/g.demo", guestDemo());
    // The room's host is this test, over ENet; a guest of its own joins over WebSocket.
    const auto port = static_cast<std::uint16_t>(relay.port);
    const int host = transportConnect("127.0.0.1", port, 5000);
    ASSERT_GE(host, 0);
    transportSend(host, encodeRelay(roomRequest(RelayKind::Open, "RMF-222")), true);
    transportFlush();
    // What reaches the host: its room, the peers joining, and what they say.
    int opened = 0, joined = 0, hellos = 0;
    auto hear = [&](int seconds, const auto& enough) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (TransportEvent e; !enough() && std::chrono::steady_clock::now() < until;) {
            RelayMessage m;
            if (!transportPoll(e, 20) || e.peer != host || !decodeRelay(e.data.data(), e.data.size(), m)) continue;
            opened += m.kind == RelayKind::Opened;
            joined += m.kind == RelayKind::PeerJoined;
            hellos += m.kind == RelayKind::Data;
        }
    };
    // The two transports keep no order between them: the guest comes once the room is open.
    hear(10, [&] { return opened == 1; });
    ASSERT_EQ(opened, 1);
    const int guest = transportConnect("ws://127.0.0.1", port, 5000);
    ASSERT_GE(guest, 0);
    transportSend(guest, encodeRelay(roomRequest(RelayKind::Join, "RMF-222")), true);
    transportFlush();
    hear(10, [&] { return joined == 1; });
    ASSERT_EQ(joined, 1);
    // A program takes the second place, and says hello through the relay.
    Process second(folder, duoraceBinary,
                   {"--join", "rmf-222", "--relay", relay.at(), "--headless", "--replay", "g.demo"});
    hear(10, [&] { return hellos == 1; });
    ASSERT_EQ(hellos, 1) << second.err();
    const std::string other = gameFolder("q");
    writeFileText(other + "/g.demo", guestDemo());
    Process third(other, duoraceBinary,
                  {"--join", "RMF-222", "--relay", relay.at(), "--headless", "--replay", "g.demo"});
    EXPECT_EQ(third.finish(20), 5);
    EXPECT_NE(third.err().find("the relay refused: the room is full"), std::string::npos) << third.err();
    EXPECT_TRUE(second.running());
    EXPECT_NE(relay.process->err().find("127.0.0.1: the room is full: RMF-222"), std::string::npos)
        << relay.process->err();
    // The host leaving ends the room for the guest that waited in it.
    transportClose();
    EXPECT_EQ(second.finish(20), 5);
    EXPECT_NE(second.err().find("the relay says: the room's host left"), std::string::npos) << second.err();
}

TEST(RelayRooms, EightSpectatorsWatchARoomAndTheNinthIsRefused) {
    TempDir dir;
    RoomRelay relay("relay");
    ASSERT_GT(relay.port, 0);
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    writeFileText(host + "/h.demo", hostDemo());
    writeFileText(guest + "/g.demo", guestDemo());
    Process h(host, duoraceBinary, with({"--host", "--relay", relay.at()}, raceArgs("h.demo")));
    const std::string code = codeOf(h);
    ASSERT_FALSE(code.empty()) << h.err();
    auto watcher = [&](int n) {
        const std::string folder = gameFolder("viewer" + std::to_string(n), {"b.ort"});
        return std::make_unique<Process>(
            folder, duoraceBinary,
            std::vector<std::string>{"--watch", code, "--relay", relay.at(n % 2 ? "ws://" : ""), "--headless",
                                     "--trace", "t", netDelay});
    };
    std::vector<std::unique_ptr<Process>> watchers;
    for (int n = 0; n < 8; ++n) {
        watchers.push_back(watcher(n));
        ASSERT_TRUE(watchers.back()->waitFor(true, "waiting for the host's set-up", 20)) << watchers.back()->err();
    }
    const auto ninth = watcher(8);
    EXPECT_EQ(ninth->finish(20), 5);
    EXPECT_NE(ninth->err().find("the relay refused: the room is full"), std::string::npos) << ninth->err();
    Process g(guest, duoraceBinary, with({"--join", code, "--relay", relay.at()}, raceArgs("g.demo")));
    EXPECT_EQ(g.finish(60), 0) << g.err();
    EXPECT_EQ(h.finish(10), 0) << h.err();
    const std::string trace = fileText(host + "/t");
    ASSERT_GT(lineCount(host + "/t"), 2900u);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(watchers[static_cast<std::size_t>(n)]->finish(30), 0) << watchers[static_cast<std::size_t>(n)]->err();
        EXPECT_TRUE(fileText("viewer" + std::to_string(n) + "/t") == trace);
    }
    EXPECT_NE(relay.process->err().find("127.0.0.1: the room is full: " + code), std::string::npos)
        << relay.process->err();
}
