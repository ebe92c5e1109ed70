// SPDX-License-Identifier: GPL-3.0-or-later
// The key exchange over a link that loses, repeats and reorders messages: every pass ends up
// with the same keys on both sides, and a lost message costs nothing while a later one gets
// through.
#include "net/lockstep.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "net/transport.h"

namespace {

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
        // Everything acknowledged: the next message carries no keys.
        EXPECT_TRUE(nextKeysMessage(a).entries.empty());
    }
}

TEST(Lockstep, ALongBacklogGoesOverSeveralMessages) {
    Lockstep a, b;
    for (std::int64_t p = 1; p <= 1000; ++p) settle(a.own, p, {NetKey::Left});
    int messages = 0;
    while (b.peer.through < 1000) {
        const KeysMessage m = nextKeysMessage(a);
        ASSERT_LE(m.entries.size(), maxKeyEntries);
        ASSERT_TRUE(acceptKeys(b, m));
        ASSERT_TRUE(acceptKeys(a, nextKeysMessage(b)));
        ASSERT_LT(++messages, 10);
    }
    EXPECT_EQ(messages, 4);
    for (std::int64_t p = 1; p <= 1000; ++p) ASSERT_EQ(keysAt(b.peer, p), std::vector<NetKey>{NetKey::Left});
}

TEST(Lockstep, AMessageAcknowledgingPassesNeverSentIsRefused) {
    Lockstep a;
    settle(a.own, 10, {});
    KeysMessage m;
    m.ack = 11;
    EXPECT_FALSE(acceptKeys(a, m));
    m.ack = 10;
    EXPECT_TRUE(acceptKeys(a, m));
}

TEST(Lockstep, TheDelayFollowsTheRaceTimeOfAPass) {
    EXPECT_EQ(delayInPasses(100, 1.0), 100);
    EXPECT_EQ(delayInPasses(100, 25.0), 4);
    EXPECT_EQ(delayInPasses(100, 30.0), 4);
    EXPECT_EQ(delayInPasses(0, 5.0), 1);
    EXPECT_EQ(delayInPasses(100, 0.0), 100);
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
