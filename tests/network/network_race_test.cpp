// SPDX-License-Identifier: GPL-3.0-or-later
// Network races between real processes on 127.0.0.1: a host and a guest racing scripted
// keys, directly or through a relay that delays, reorders, drops and duplicates, a spectator
// joining late, a wrong seed, a guest killed, strangers sending garbage. The keys decide a
// network race as they decide a local one, so every run of the same demos gives one trace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "net/messages.h"
#include "net/transport.h"
#include "network/net_processes.h"
#include "support/fixtures.h"

namespace {

// Race time of input delay in every race here: a long one, so a headless race waits little
// for the other side even through the relay.
const std::string netDelay = "--net-delay=1000";

// The host steers car 1 from pass 40 on and presses Esc at 3000; the guest steers car 2 and
// presses Esc at guestEsc (after the host: the host's Esc ends the race).
std::string hostDemo(long esc = 3000) {
    return demoText(16838, 424304, "b", 10,
                    {{40, "0 75"},
                     {300, "0 75 0 75"},
                     {420, "0 77"},
                     {777, "0 77"},
                     {1200, "0 75"},
                     {1201, "0 75"},
                     {1600, "0 77"},
                     {2100, "0 75"},
                     {2600, "0 77"},
                     {esc, "27"}});
}

std::string guestDemo(long esc = 5000) {
    return demoText(1, 2, "ignored", 0,
                    {{10, "0 77"},
                     {250, "0 77"},
                     {251, "0 75"},
                     {900, "0 75"},
                     {1300, "0 77 0 77"},
                     {2000, "0 75"},
                     {2700, "0 77"},
                     {esc, "27"}});
}

struct Sides {
    std::string host, guest;
};

// Folders for both sides; the guest has no b.ort: the host's track reaches it in memory.
Sides folders(const std::string& hostDemoText, const std::string& guestDemoText) {
    Sides s{gameFolder("host"), gameFolder("guest", {"b.ort"})};
    writeFileText(s.host + "/h.demo", hostDemoText);
    writeFileText(s.guest + "/g.demo", guestDemoText);
    return s;
}

std::vector<std::string> hostArgs() {
    return {"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", "--record", "r", netDelay};
}

std::vector<std::string> joinArgs(const std::string& flag, int port) {
    return {flag,         "127.0.0.1:" + std::to_string(port),
            "--headless", "--replay",
            "g.demo",     "--trace",
            "t",          "--record",
            "r",          netDelay};
}

// A headless replay of a recorded demo in the host's folder (which has the track): its trace.
std::string replayTrace(const std::string& hostFolder, const std::string& demo) {
    std::filesystem::copy_file(demo, hostFolder + "/replayed.demo", std::filesystem::copy_options::overwrite_existing);
    Process p(hostFolder, duoraceBinary, {"--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"});
    EXPECT_EQ(p.finish(30), 0) << p.err();
    return fileText(hostFolder + "/replayed.trace");
}

struct Relay {
    std::unique_ptr<Process> process;
    int port = -1;
    Relay(const std::string& folder, int to, const std::vector<std::string>& link) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> args{"--to", std::to_string(to), "--idle", "20"};
        args.insert(args.end(), link.begin(), link.end());
        process = std::make_unique<Process>(folder, relayBinary, args);
        port = process->port(false, 5);
    }
};

struct Race {
    int hostExit = -1, guestExit = -1;
    std::string hostOut, guestOut, hostErr, guestErr, hostTrace, guestTrace, betweenOut;
};

// A host and a guest racing the demos, the guest through a relay when link is given, or with
// wrongSeed through a hostile peer that changes a seed of the host's set-up on its way.
Race race(const Sides& s, const std::vector<std::string>& link, bool wrongSeed = false) {
    Race r;
    Process host(s.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 5);
    EXPECT_GT(port, 0) << host.err();
    std::unique_ptr<Relay> relay;
    if (!link.empty()) relay = std::make_unique<Relay>(s.guest + "/../relay", port, link);
    std::unique_ptr<Process> between;
    if (wrongSeed) {
        const std::string folder = s.guest + "/../between";
        std::filesystem::create_directories(folder);
        between = std::make_unique<Process>(
            folder, hostilePeerBinary,
            std::vector<std::string>{"--to", std::to_string(port), "wrong-seed", "--for", "60"});
    }
    const int guestPort = relay ? relay->port : between ? between->port(false, 5) : port;
    Process guest(s.guest, duoraceBinary, joinArgs("--join", guestPort));
    r.guestExit = guest.finish(60);
    r.hostExit = host.finish(10);
    r.hostOut = host.out();
    r.guestOut = guest.out();
    r.hostErr = host.err();
    r.guestErr = guest.err();
    r.hostTrace = fileText(s.host + "/t");
    r.guestTrace = fileText(s.guest + "/t");
    if (between) r.betweenOut = between->out();
    return r;
}

}  // namespace

TEST(NetworkRace, EveryLinkGivesTheSameRaceOnBothSidesAndInTheirDemos) {
    TempDir dir;
    const struct {
        const char* name;
        std::vector<std::string> link;
        long hostEsc, guestEsc;
    } cases[] = {
        {"direct, the host's Esc", {}, 3000, 5000},
        {"direct, the guest's Esc", {}, 5000, 2900},
        {"20-150 ms, 20 % lost, 10 % twice", {"--delay", "20-150", "--drop", "20", "--dup", "10"}, 3000, 5000},
        {"same link, the guest's Esc", {"--delay", "20-150", "--drop", "20", "--dup", "10", "--seed", "7"}, 5000, 2900},
    };
    std::string directTrace[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("host");
        std::filesystem::remove_all("guest");
        const Sides s = folders(hostDemo(c.hostEsc), guestDemo(c.guestEsc));
        const Race r = race(s, c.link);
        ASSERT_EQ(r.hostExit, 0) << r.hostErr << r.guestErr;
        ASSERT_EQ(r.guestExit, 0) << r.hostErr << r.guestErr;
        EXPECT_EQ(r.hostOut, r.guestOut);
        EXPECT_NE(r.hostOut.find(" Prvni hrac : "), std::string::npos);
        ASSERT_GT(lineCount(s.host + "/t"), 2000u);
        EXPECT_TRUE(r.hostTrace == r.guestTrace);
        // The race ends where the first Esc took effect, a little after it was pressed.
        const long esc = std::min(c.hostEsc, c.guestEsc);
        EXPECT_GT(static_cast<long>(lineCount(s.host + "/t")), esc);
        EXPECT_LT(static_cast<long>(lineCount(s.host + "/t")), esc + 400);
        EXPECT_TRUE(replayTrace(s.host, s.host + "/r") == r.hostTrace);
        EXPECT_TRUE(replayTrace(s.host, s.guest + "/r") == r.hostTrace);
        EXPECT_FALSE(std::filesystem::exists(s.guest + "/b.ort")) << "the host's track was written on the guest's disk";
        // The keys alone decide the race: the link changes nothing.
        std::string& same = directTrace[c.hostEsc < c.guestEsc ? 0 : 1];
        if (same.empty())
            same = r.hostTrace;
        else
            EXPECT_TRUE(r.hostTrace == same);
    }
}

TEST(NetworkRace, AWrongSeedOnOneSideIsADesyncWithinThirtyTwoPasses) {
    TempDir dir;
    const Sides s = folders(hostDemo(), guestDemo());
    // The guest's link changes the second seed of the host's set-up: the guest races apart.
    const Race r = race(s, {}, true);
    EXPECT_NE(r.betweenOut.find("seed changed\n"), std::string::npos) << r.betweenOut;
    EXPECT_EQ(r.hostExit, 5);
    EXPECT_EQ(r.guestExit, 5);
    EXPECT_NE(r.hostErr.find("desync at pass 32\n"), std::string::npos) << r.hostErr;
    EXPECT_NE(r.guestErr.find("desync at pass 32\n"), std::string::npos) << r.guestErr;
    // Both write what they raced, so the difference can be found.
    for (const std::string& folder : {s.host, s.guest}) {
        EXPECT_GE(lineCount(folder + "/t"), 32u);
        EXPECT_LT(lineCount(folder + "/t"), 32u + 400u);
        EXPECT_TRUE(std::filesystem::exists(folder + "/r"));
    }
    EXPECT_FALSE(r.hostTrace == r.guestTrace);
}

TEST(NetworkRace, AHostMeetingAnotherPictureEndsBothBeforeTheRace) {
    TempDir dir;
    const Sides s = folders(hostDemo(), guestDemo());
    std::vector<std::uint8_t> tile = readFile(s.guest + "/oroad.ksp");
    ASSERT_FALSE(tile.empty());
    tile[100] ^= 1;
    writeFile(s.guest + "/oroad.ksp", tile);
    const Race r = race(s, {});
    EXPECT_EQ(r.hostExit, 5);
    EXPECT_EQ(r.guestExit, 5);
    EXPECT_NE(r.hostErr.find("pictures"), std::string::npos) << r.hostErr;
    EXPECT_NE(r.guestErr.find("pictures"), std::string::npos) << r.guestErr;
    EXPECT_EQ(r.hostTrace, "");
    EXPECT_EQ(r.guestTrace, "");
}

TEST(NetworkRace, AKilledGuestEndsTheHostsRaceWithinSixSecondsWithTheResults) {
    TempDir dir;
    // Keys far ahead: the race would run for minutes.
    const Sides s = folders(hostDemo(50'000'000), guestDemo(50'000'000));
    Process host(s.host, duoraceBinary, {"--host", "0", "--headless", "--replay", "h.demo", netDelay});
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0);
    Relay relay(s.guest + "/../relay", port, {"--delay", "5-10"});
    Process guest(s.guest, duoraceBinary,
                  {"--join", "127.0.0.1:" + std::to_string(relay.port), "--headless", "--replay", "g.demo", netDelay});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(host.running()) << host.err();
    ASSERT_TRUE(guest.running()) << guest.err();
    guest.kill();
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_EQ(host.finish(10), 5);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count(), 6.0);
    // ENet may tell first that the guest is gone, or the silence.
    const std::string err = host.err();
    EXPECT_TRUE(err.find("no word from the guest for 5 s; the race ends") != std::string::npos ||
                err.find("the guest left; the race ends") != std::string::npos)
        << err;
    EXPECT_NE(host.out().find(" Prvni hrac : "), std::string::npos);
    EXPECT_NE(host.out().find(" Pocitac    : "), std::string::npos);
}

TEST(NetworkRace, GarbageStrangersAndAThirdPlayerChangeNothing) {
    TempDir dir;
    const Sides s = folders(hostDemo(6000), guestDemo(8000));
    const std::string clean = race(s, {}).hostTrace;
    ASSERT_FALSE(clean.empty());
    std::filesystem::remove(s.host + "/t");

    Process host(s.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0);
    // A slow link keeps the race going while the strangers try.
    Relay relay(s.guest + "/../relay", port, {"--delay", "60-80"});
    Process guest(s.guest, duoraceBinary, joinArgs("--join", relay.port));
    // The race is on once the host's trace has its first lines.
    const double until = host.secondsSinceStart() + 10;
    while (tracedPasses(s.host) == 0 && host.running() && host.secondsSinceStart() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(tracedPasses(s.host), 0u) << host.err() << guest.err();

    // A third player is refused; a spectator that sends what cannot be read is dropped.
    const std::string third = gameFolder("third");
    writeFileText(third + "/g.demo", guestDemo());
    Process late(third, duoraceBinary, joinArgs("--join", port));
    ASSERT_GE(transportConnect("127.0.0.1", static_cast<std::uint16_t>(port), 3000), 0);
    const int hostPeer = 0;
    transportSend(hostPeer, encodeMessage(HelloMessage{netProtocolVersion, NetRole::Spectator}), true);
    transportSend(hostPeer, {5, 1, 2, 3}, true);
    transportSend(hostPeer, encodeMessage(KeysMessage{NetSide::Guest, 99, 1, 5, {{3, {NetKey::Esc}}}}), false);

    // Datagrams from a stranger: random bytes, and cut or altered copies of ENet-like headers.
    const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 rng(5);
    int sent = 0;
    for (int i = 0; i < 1000 && host.running(); ++i, ++sent) {
        std::vector<std::uint8_t> bytes(rng() % (i % 3 == 0 ? 8 : 600));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        if (i % 5 == 0 && bytes.size() >= 4) bytes[0] = bytes[1] = 0;  // peer 0, no flags
        ::sendto(sock, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (i % 50 == 0) {
            TransportEvent e;
            while (transportPoll(e, 0)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ::close(sock);
    EXPECT_EQ(sent, 1000) << "the race ended before the strangers were through";
    transportClose();

    EXPECT_EQ(late.finish(10), 5);
    EXPECT_NE(late.err().find("the race is full"), std::string::npos) << late.err();
    EXPECT_EQ(guest.finish(60), 0) << guest.err();
    EXPECT_EQ(host.finish(10), 0) << host.err();
    EXPECT_TRUE(fileText(s.host + "/t") == clean);
    EXPECT_TRUE(fileText(s.guest + "/t") == clean);
}

TEST(NetworkRace, ASpectatorJoiningAtPassTwoThousandEndsWithTheSameTrace) {
    TempDir dir;
    const Sides s = folders(hostDemo(4500), guestDemo());
    Process host(s.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0);
    Relay relay(s.guest + "/../relay", port, {"--delay", "20-30"});
    Process guest(s.guest, duoraceBinary, joinArgs("--join", relay.port));
    const double until = host.secondsSinceStart() + 30;
    while (tracedPasses(s.host) < 2000 && host.running() && host.secondsSinceStart() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(tracedPasses(s.host), 2000u);
    ASSERT_TRUE(host.running());
    const std::string viewer = gameFolder("viewer", {"b.ort"});
    Process watch(viewer, duoraceBinary,
                  {"--watch", "127.0.0.1:" + std::to_string(port), "--headless", "--trace", "t", netDelay});
    EXPECT_EQ(guest.finish(60), 0) << guest.err();
    EXPECT_EQ(host.finish(10), 0) << host.err();
    ASSERT_EQ(watch.finish(20), 0) << watch.err();
    ASSERT_GT(lineCount(s.host + "/t"), 4500u);
    EXPECT_TRUE(fileText(viewer + "/t") == fileText(s.host + "/t"));
    EXPECT_EQ(watch.out(), host.out());
}

TEST(NetworkRace, AHostWaitingForAPlayerEndsOnASignal) {
    TempDir dir;
    const Sides s = folders(hostDemo(), guestDemo());
    for (const int sig : {SIGTERM, SIGINT}) {
        Process host(s.host, duoraceBinary, {"--host", "0", "--headless", "--replay", "h.demo"});
        ASSERT_GT(host.port(true, 10), 0) << host.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(host.pid(), sig);
        EXPECT_EQ(host.finish(3), 5) << sig << ": " << host.err();
        EXPECT_NE(host.err().find("closed before a player joined"), std::string::npos) << host.err();
    }
}

TEST(NetworkRace, FlagsAndAddressesThatCannotWork) {
    TempDir dir;
    const std::string folder = gameFolder("alone");
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* message;
    } cases[] = {
        {{"--host", "--join", "127.0.0.1"}, 2, "only one of"},
        {{"--join"}, 2, "--join needs a value"},
        {{"--join", "127.0.0.1:0"}, 2, "HOST or HOST:PORT"},
        {{"--watch=:5"}, 2, "HOST or HOST:PORT"},
        {{"--host=70000"}, 2, "port from 0 to 65535"},
        {{"--net-delay", "-4"}, 2, "--net-delay"},
        {{"--join", "127.0.0.1:9", "--net-delay", "99999"}, 2, "--net-delay"},
        {{"--join", "no-such-host.invalid"}, 5, "cannot reach"},
    };
    for (const auto& c : cases) {
        Process p(folder, duoraceBinary, c.args);
        EXPECT_EQ(p.finish(10), c.exit) << c.args[0] << ' ' << p.err();
        EXPECT_NE(p.err().find(c.message), std::string::npos) << c.args[0] << ": " << p.err();
    }
}

TEST(NetworkRace, ALongRaceDropsOldKeysYetItsSpectatorSeesAllOfItAndALateOneIsRefused) {
    TempDir dir;
    // The guest steers on every pass: its keys outgrow what a race keeps of them.
    std::vector<std::pair<long, std::string>> keys;
    for (long p = 1; p <= 70'000; ++p) keys.push_back({p, p % 2 ? "0 75" : "0 77"});
    keys.push_back({500'000, "27"});
    const Sides s = folders(hostDemo(400'000), demoText(1, 2, "ignored", 0, keys));
    Process host(s.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string early = gameFolder("early", {"b.ort"});
    Process watch(early, duoraceBinary, {"--watch", address, "--headless", "--trace", "t", netDelay});
    ASSERT_TRUE(watch.waitFor(true, "catching up", 20)) << watch.err() << host.err();
    // The race runs on long after the late spectator tries (a trace of 38 MB): the guest keeps none.
    Process guest(s.guest, duoraceBinary, {"--join", address, "--headless", "--replay", "g.demo", netDelay});
    const double until = host.secondsSinceStart() + 90;
    while (tracedPasses(s.host) < 70'000 && host.running() && host.secondsSinceStart() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(tracedPasses(s.host), 70'000u) << host.err() << guest.err();
    ASSERT_TRUE(host.running());
    const std::string late = gameFolder("late", {"b.ort"});
    Process refused(late, duoraceBinary, {"--watch", address, "--headless", netDelay});
    EXPECT_EQ(refused.finish(20), 5) << refused.err();
    EXPECT_NE(refused.err().find("the race is full"), std::string::npos) << refused.err();
    EXPECT_EQ(guest.finish(120), 0) << guest.err();
    EXPECT_EQ(host.finish(20), 0) << host.err();
    ASSERT_EQ(watch.finish(60), 0) << watch.err();
    ASSERT_GT(lineCount(s.host + "/t"), 400'000u);
    EXPECT_TRUE(fileText(early + "/t") == fileText(s.host + "/t"));
}
