// SPDX-License-Identifier: GPL-3.0-or-later
// A host against peers that are broken or hostile (tests/network/hostile): a guest whose keys
// or hashes cannot be those of a race, a guest that never gets ready, connections that never
// say hello. The host ends what cannot be a race and keeps its seat for a real guest.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "network/net_processes.h"
#include "support/fixtures.h"

namespace {

const std::string netDelay = "--net-delay=1000";

std::string hostDemo(long esc) {
    return demoText(16838, 424304, "b", 10, {{40, "0 75"}, {420, "0 77"}, {1200, "0 75"}, {esc, "27"}});
}

std::string guestDemo() { return demoText(1, 2, "ignored", 0, {{10, "0 77"}, {900, "0 75"}, {5000, "27"}}); }

struct Host {
    std::string folder;
    std::unique_ptr<Process> process;
    int port = -1;
    explicit Host(long esc) : folder(gameFolder("host")) {
        writeFileText(folder + "/h.demo", hostDemo(esc));
        process = std::make_unique<Process>(
            folder, duoraceBinary,
            std::vector<std::string>{"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", netDelay});
        port = process->port(true, 10);
    }
};

std::unique_ptr<Process> hostile(const std::string& name, int port, const std::vector<std::string>& mode) {
    const std::string folder = gameFolder(name);
    std::vector<std::string> args{"--to", std::to_string(port), "--for", "60"};
    args.insert(args.end(), mode.begin(), mode.end());
    return std::make_unique<Process>(folder, hostilePeerBinary, args);
}

// A real guest joins the host and races to the host's Esc.
void realGuestRaces(Host& host) {
    const std::string folder = gameFolder("guest", {"b.ort"});
    writeFileText(folder + "/g.demo", guestDemo());
    Process guest(folder, duoraceBinary,
                  {"--join", "127.0.0.1:" + std::to_string(host.port), "--headless", "--replay", "g.demo", netDelay});
    EXPECT_EQ(guest.finish(60), 0) << guest.err() << host.process->err();
    EXPECT_EQ(host.process->finish(20), 0) << host.process->err();
    EXPECT_GT(lineCount(host.folder + "/t"), 3000u);
}

}  // namespace

TEST(HostilePeers, AGuestWhoseKeysOrHashesCannotBeARaceEndsIt) {
    const struct {
        const char* mode;
        long hostEsc;
        const char* message;
    } cases[] = {
        // Kept, these would grow the host by megabytes a second.
        {"far-keys", 3000, "the guest sent keys that do not fit the race; the race ends\n"},
        // Never checked, and the host's own hashes would pile up.
        {"no-hashes", 50'000'000, "the guest's race hashes fall far behind; desync at pass 32\n"},
        // Four keys a pass, one delivered a pass: the keys waiting would grow without end.
        {"key-flood", 50'000'000, "the players' keys come faster than one a pass (1001 wait); the race ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        Host host(c.hostEsc);
        ASSERT_GT(host.port, 0) << host.process->err();
        const auto peer = hostile("peer", host.port, {c.mode});
        ASSERT_TRUE(peer->waitFor(false, "started", 20)) << peer->out() << host.process->err();
        EXPECT_EQ(host.process->finish(60), 5) << host.process->err();
        EXPECT_NE(host.process->err().find(c.message), std::string::npos) << host.process->err();
        EXPECT_EQ(peer->finish(20), 0) << peer->out();
    }
}

TEST(HostilePeers, AGuestNeverReadyLosesItsSeatToTheNextAfterTenSeconds) {
    TempDir dir;
    Host host(3000);
    ASSERT_GT(host.port, 0) << host.process->err();
    const auto idle = hostile("idle", host.port, {"idle-guest"});
    ASSERT_TRUE(idle->waitFor(false, "set-up in", 20)) << idle->out() << host.process->err();
    // The real guest waits for the seat rather than being told the race is full.
    realGuestRaces(host);
    EXPECT_NE(host.process->err().find("the guest was not ready within 10 s; its seat goes to the next player\n"),
              std::string::npos)
        << host.process->err();
    EXPECT_EQ(idle->finish(20), 0) << idle->out();
}

TEST(HostilePeers, ConnectionsThatNeverSayHelloAreDroppedAndTheGuestJoins) {
    const struct {
        const char* name;
        std::vector<std::string> flood;
    } cases[] = {
        {"100 sockets", {"flood", "100", "1"}},
        {"40 connects from one socket", {"flood", "1", "40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Host host(3000);
        ASSERT_GT(host.port, 0) << host.process->err();
        const auto flood = hostile("flood", host.port, c.flood);
        ASSERT_TRUE(flood->waitFor(false, "held ", 20)) << flood->out();
        // They are dropped within seconds: none is left to hold a place.
        ASSERT_EQ(flood->finish(60), 0) << flood->out();
        realGuestRaces(host);
    }
}

TEST(HostilePeers, ASocketForgingConnectsOverAndOverHoldsOnePlaceWhileTheGuestRaces) {
    TempDir dir;
    Host host(3000);
    ASSERT_GT(host.port, 0) << host.process->err();
    const auto flood = hostile("flood", host.port, {"flood", "1", "40", "retry"});
    ASSERT_TRUE(flood->waitFor(false, "held 1", 20)) << flood->out();
    realGuestRaces(host);
    EXPECT_TRUE(flood->running()) << flood->out();
    EXPECT_EQ(flood->out().find("held 2"), std::string::npos) << flood->out();
}
