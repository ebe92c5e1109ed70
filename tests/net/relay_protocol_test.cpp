// SPDX-License-Identifier: GPL-3.0-or-later
// The relay's own messages and codes: what a player may type as a code, every message read
// back as written, and cut, padded or unknown bytes refused rather than read past.
#include "net/relay_protocol.h"

#include <gtest/gtest.h>

#include "net/messages.h"

TEST(RelayProtocol, CodesAsPlayersTypeThemAndTheOnesThatAreNone) {
    const struct {
        const char* typed;
        const char* code;  // "" none
    } cases[] = {
        {"K7Q-4MX", "K7Q-4MX"}, {"k7q-4mx", "K7Q-4MX"}, {"K7Q4MX", "K7Q-4MX"}, {"ZZZ-222", "ZZZ-222"}, {"K7Q-4M", ""},
        {"K7Q-4MXA", ""},       {"K7-Q4MX", ""},        {"OIL-123", ""},       {"K7Q 4MX", ""},        {"", ""},
        {"127.0.0.1", ""},      {"K7Q--4MX", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalRoomCode(c.typed), c.code) << c.typed;
    // A fresh code is always one a player can type back.
    for (std::uint64_t r : {0ull, 1ull, 887'503'680ull, ~0ull}) {
        const std::string code = roomCodeFrom(r);
        EXPECT_EQ(normalRoomCode(code), code) << r;
    }
}

TEST(RelayProtocol, EveryMessageReadsBackAndNoCutOrPaddedOneDoes) {
    std::vector<RelayMessage> messages;
    RelayMessage m = relayOf(RelayKind::Open);
    m.code = "K7Q-4MX";
    messages.push_back(m);
    m = relayOf(RelayKind::Join);
    m.role = RelayRole::Spectator;
    m.code = "ABC-DEF";
    messages.push_back(m);
    m = relayOf(RelayKind::Refused);
    m.reason = RelayRefusal::NoRoom;
    m.text = relayRefusalText(RelayRefusal::NoRoom);
    messages.push_back(m);
    m = relayOf(RelayKind::PeerJoined);
    m.peer = 513;
    m.role = RelayRole::Guest;
    messages.push_back(m);
    m = relayOf(RelayKind::Data);
    m.peer = 7;
    m.data = encodeMessage(HelloMessage{});
    messages.push_back(m);
    messages.push_back(relayOf(RelayKind::Joined));
    for (const RelayMessage& sent : messages) {
        SCOPED_TRACE(static_cast<int>(sent.kind));
        const std::vector<std::uint8_t> bytes = encodeRelay(sent);
        RelayMessage got;
        ASSERT_TRUE(decodeRelay(bytes.data(), bytes.size(), got));
        EXPECT_EQ(got.kind, sent.kind);
        EXPECT_EQ(got.code, sent.code);
        EXPECT_EQ(got.text, sent.text);
        EXPECT_EQ(got.peer, sent.peer);
        EXPECT_EQ(got.data, sent.data);
        EXPECT_EQ(got.role, sent.role);
        // Data ends where the datagram does; every other message is exactly as long as written.
        if (sent.kind != RelayKind::Data) {
            std::vector<std::uint8_t> padded = bytes;
            padded.push_back(0);
            EXPECT_FALSE(decodeRelay(padded.data(), padded.size(), got));
        }
        for (std::size_t cut = 0; cut < bytes.size() && sent.kind != RelayKind::Data; ++cut)
            EXPECT_FALSE(decodeRelay(bytes.data(), cut, got)) << cut;
    }
    // The game's own messages are never taken for the relay's.
    for (const NetMessage& game :
         {NetMessage{HelloMessage{}}, NetMessage{StartMessage{}}, NetMessage{HiddenMessage{}}}) {
        const std::vector<std::uint8_t> bytes = encodeMessage(game);
        EXPECT_FALSE(isRelayMessage(bytes.data(), bytes.size()));
    }
    const std::uint8_t unknown[] = {0xDA, 0, 0};
    RelayMessage got;
    EXPECT_FALSE(decodeRelay(unknown, sizeof unknown, got));
    const std::uint8_t badRole[] = {0xD2, relayProtocolVersion, 3, 0};
    EXPECT_FALSE(decodeRelay(badRole, sizeof badRole, got));
    // A text longer than any written would not read back as it came.
    std::vector<std::uint8_t> longText{0xD5, 1, 250};
    longText.resize(longText.size() + 250, 'a');
    EXPECT_FALSE(decodeRelay(longText.data(), longText.size(), got));
}
