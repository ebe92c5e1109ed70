// SPDX-License-Identifier: GPL-3.0-or-later
// The key exchange over a link that loses, repeats and reorders messages: every pass ends up
// with the same keys on both sides, and a lost message costs nothing while a later one gets
// through.
#include "net/lockstep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "net/transport.h"

namespace {

// A fixed pattern, so the expected keys can be worked out again for any pass. Pass 77 divides by
// both 7 and 11 and takes the first branch: Left alone.
std::vector<NetKey> keysFor(std::int64_t pass) {
    if (pass % 7 == 0) return {NetKey::Left};
    if (pass % 11 == 0) return {NetKey::Right, NetKey::Left};
    return {};
}

}  // namespace

TEST(Lockstep, SettledPassesKeepTheirKeysAndLaterSettlingNeverRewritesThem) {
    KeyLog log;
    settle(log, 5, {});
    settle(log, 6, {NetKey::Left});
    settle(log, 6, {NetKey::Right});  // nothing new to settle: ignored
    // Settles passes 7 to 9 in one step. The key lands on the first newly settled pass, 7, which
    // leaves 8 and 9 without keys.
    settle(log, 9, {NetKey::Right});
    EXPECT_EQ(log.through, 9);
    EXPECT_TRUE(keysAt(log, 5).empty());
    EXPECT_EQ(keysAt(log, 6), std::vector<NetKey>{NetKey::Left});
    EXPECT_EQ(keysAt(log, 7), std::vector<NetKey>{NetKey::Right});
    EXPECT_TRUE(keysAt(log, 9).empty());
}

TEST(Lockstep, BothSidesAgreeOverALinkThatLosesRepeatsAndReorders) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        Lockstep a, b;
        a.ownSide = NetSide::Host;
        b.ownSide = NetSide::Guest;
        std::vector<KeysMessage> toA, toB;
        const std::int64_t passes = 3000;
        for (std::int64_t p = 1; p <= passes; ++p) {
            settle(a.own, p + 20, keysFor(p));
            settle(b.own, p + 20, keysFor(p + 3));
            for (auto [from, queue] : {std::pair{&a, &toB}, std::pair{&b, &toA}}) {
                if (rng() % 100 < 20) continue;  // lost
                queue->push_back(nextKeysMessage(*from));
                if (rng() % 100 < 10) queue->push_back(queue->back());  // repeated
            }
            for (auto [to, queue] : {std::pair{&a, &toA}, std::pair{&b, &toB}}) {
                if (queue->size() > 1 && rng() % 2) std::swap(queue->front(), queue->back());  // reordered
                if (rng() % 100 < 30) continue;                                                // late
                for (const KeysMessage& m : *queue) ASSERT_TRUE(acceptKeys(*to, m));
                queue->clear();
            }
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(acceptKeys(b, nextKeysMessage(a)));
            ASSERT_TRUE(acceptKeys(a, nextKeysMessage(b)));
        }
        ASSERT_EQ(a.peer.through, b.own.through) << "seed " << seed;
        ASSERT_EQ(b.peer.through, a.own.through) << "seed " << seed;
        for (std::int64_t p = 1; p <= passes + 20; ++p) {
            ASSERT_EQ(keysAt(a.peer, p), keysAt(b.own, p)) << "pass " << p;
            ASSERT_EQ(keysAt(b.peer, p), keysAt(a.own, p)) << "pass " << p;
        }
        // Repeated messages stored nothing twice: relayed to a spectator, the log reads back
        // whole through the spectator's decoder.
        KeyLog watched;
        while (watched.through < a.peer.through) {
            const std::vector<std::uint8_t> bytes =
                encodeMessage(keysFrom(a.peer, NetSide::Guest, watched.through + 1));
            NetMessage m;
            std::string error;
            ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m, error)) << "seed " << seed << ": " << error;
            ASSERT_TRUE(appendKeys(watched, std::get<KeysMessage>(m)));
        }
        for (std::int64_t p = 1; p <= passes + 20; ++p) ASSERT_EQ(keysAt(watched, p), keysAt(b.own, p)) << "pass " << p;
        // Everything acknowledged: the next message carries no keys.
        EXPECT_TRUE(nextKeysMessage(a).entries.empty());
    }
}

// Every pass has a key, so the backlog exceeds the entries one message may hold. Each
// acknowledgement from b lets a's next message start further on.
TEST(Lockstep, ALongBacklogGoesOverSeveralMessages) {
    Lockstep a, b;
    for (std::int64_t p = 1; p <= 1000; ++p) settle(a.own, p, {NetKey::Left});
    int messages = 0;
    while (b.peer.through < 1000) {
        const KeysMessage m = nextKeysMessage(a);
        ASSERT_LE(m.entries.size(), maxKeyEntries);
        ASSERT_TRUE(acceptKeys(b, m));
        ASSERT_TRUE(acceptKeys(a, nextKeysMessage(b)));
        // Ends the test if the exchange stops making progress, which would otherwise loop forever.
        ASSERT_LT(++messages, 10);
    }
    // This count follows from maxKeyEntries and has to be worked out again when that limit
    // changes.
    EXPECT_EQ(messages, 4);
    for (std::int64_t p = 1; p <= 1000; ++p) ASSERT_EQ(keysAt(b.peer, p), std::vector<NetKey>{NetKey::Left});
}

TEST(Lockstep, AMessageAcknowledgingPassesNeverSentIsRefused) {
    Lockstep a;
    settle(a.own, 10, {});
    KeysMessage m;
    // Only passes up to 10 are settled, so 11 is the first value that must be refused and 10 the
    // last that is accepted.
    m.ack = 11;
    EXPECT_FALSE(acceptKeys(a, m));
    m.ack = 10;
    EXPECT_TRUE(acceptKeys(a, m));
}

TEST(Lockstep, APeerSettlingFurtherAheadThanAnyDelayIsRefused) {
    // The peer runs as far as our keys let it at the largest delay, typing on every pass, and
    // settles as the race does: the delay past the pass it begins, one more for a late key.
    Lockstep us, peer;
    us.ownSide = NetSide::Host;
    peer.ownSide = NetSide::Guest;
    settle(us.own, maxDelayPasses, {});
    settle(peer.own, maxDelayPasses, {});
    ASSERT_TRUE(acceptKeys(peer, nextKeysMessage(us)));
    for (std::int64_t pass = 1; pass <= us.own.through + 1; ++pass) {
        std::int64_t through = std::max(pass + maxDelayPasses, peer.own.through);
        if (through == peer.own.through) ++through;
        settle(peer.own, through, {NetKey::Left});
        ASSERT_TRUE(acceptKeys(us, nextKeysMessage(peer))) << "pass " << pass;
        ASSERT_TRUE(acceptKeys(peer, nextKeysMessage(us)));
    }
    EXPECT_GT(us.peer.through, us.own.through + maxDelayPasses);

    // A message settling a pass past that is refused and changes nothing.
    KeysMessage far;
    far.side = NetSide::Guest;
    far.first = us.peer.through + 1;
    far.through = us.own.through + maxPeerLead + 1;
    far.entries = {{far.through, {NetKey::Right}}};
    const std::int64_t held = us.peer.through;
    EXPECT_FALSE(acceptKeys(us, far));
    EXPECT_EQ(us.peer.through, held);
    far.through = far.entries[0].pass = 1'000'000'000;
    EXPECT_FALSE(acceptKeys(us, far));
}

TEST(Lockstep, ForgottenPassesGoAndAResentMessageDoesNotBringThemBack) {
    Lockstep us;
    settle(us.own, 100, {});
    KeysMessage m;
    m.side = NetSide::Guest;
    m.first = 1;
    m.through = 50;
    m.entries = {{10, {NetKey::Left}}, {20, {NetKey::Right}}, {40, {NetKey::Esc}}};
    ASSERT_TRUE(acceptKeys(us, m));
    forgetKeys(us.peer, 20);
    EXPECT_EQ(us.peer.forgotten, 20);
    ASSERT_EQ(us.peer.entries.size(), 1u);
    EXPECT_EQ(keysAt(us.peer, 40), std::vector<NetKey>{NetKey::Esc});
    // The same message again, and one from pass 1 reaching further: the passes held stay as
    // they were, once each.
    ASSERT_TRUE(acceptKeys(us, m));
    m.through = 60;
    m.entries.push_back({55, {NetKey::Left}});
    ASSERT_TRUE(acceptKeys(us, m));
    ASSERT_EQ(us.peer.entries.size(), 2u);
    EXPECT_EQ(us.peer.entries[0].pass, 40);
    EXPECT_EQ(us.peer.entries[1].pass, 55);
    EXPECT_EQ(us.peer.through, 60);
    // What is still held goes on to a spectator as before.
    const KeysMessage copy = keysFrom(us.peer, NetSide::Guest, 21);
    EXPECT_EQ(copy.first, 21);
    EXPECT_EQ(copy.through, 60);
    EXPECT_EQ(copy.entries.size(), 2u);
}

TEST(Lockstep, TheDelayFollowsTheRaceTimeOfAPass) {
    EXPECT_EQ(delayInPasses(100, 1.0), 100);
    EXPECT_EQ(delayInPasses(100, 25.0), 4);
    EXPECT_EQ(delayInPasses(100, 30.0), 4);
    EXPECT_EQ(delayInPasses(0, 5.0), 1);
    EXPECT_EQ(delayInPasses(100, 0.0), 100);
    EXPECT_EQ(delayInPasses(10000, 0.5), maxDelayPasses);
}

TEST(NetAddress, HostAndPort) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", defaultNetPort},
        {"127.0.0.1:9", true, "127.0.0.1", 9},
        {"example.org:65535", true, "example.org", 65535},
        {"h:0", false, "", 0},
        {"h:65536", false, "", 0},
        {"h:", false, "", 0},
        {"h:12x", false, "", 0},
        {":47100", false, "", 0},
        {"", false, "", 0},
        // The WebSocket link keeps its scheme on the host; a page writes a slash after the port.
        {"ws://127.0.0.1:5000", true, "ws://127.0.0.1", 5000},
        {"ws://h", true, "ws://h", defaultNetPort},
        {"ws://h:5000/", true, "ws://h", 5000},
        {"ws://", false, "", 0},
        {"ws://:5000", false, "", 0},
        {"ws://h/x:5000", false, "", 0},
        {"ws://h:0", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        std::uint16_t port = 0;
        EXPECT_EQ(splitAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}
