// SPDX-License-Identifier: GPL-3.0-or-later
// The network messages: every form comes back as it was written, and every message that is
// cut short, runs long or holds a value out of range is refused with a reason.
#include "net/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<NetMessage> sampleMessages() {
    SetupMessage setup;
    setup.programVersion = "1.0.0";
    setup.seeds[0] = 0xdeadbeef;
    setup.seeds[1] = 7;
    setup.answers = Answers{2, true, "b", 3, 'c'};
    setup.trackPresent = true;
    setup.trackBytes.assign(maxNetTrackBytes, 0x5a);
    setup.dataHash = 0x0123456789abcdefull;
    KeysMessage keys;
    keys.side = NetSide::Guest;
    keys.ack = 40;
    keys.first = 3;
    keys.through = 90;
    keys.entries = {{3, {NetKey::Left}}, {17, {NetKey::Right, NetKey::Left}}, {90, {NetKey::Esc}}};
    return {HelloMessage{netProtocolVersion, NetRole::Spectator},
            setup,
            ReadyMessage{"1.0.0", 99},
            StartMessage{},
            keys,
            StateMessage{64, 0xfeedfacecafebeefull},
            LeaveMessage{LeaveReason::Desync, 64},
            RematchMessage{3},
            HiddenMessage{true},
            HiddenMessage{false}};
}

// Decodes into a message that is thrown away and reports only whether it was accepted. A refusal
// with an empty error fails the test here, so callers need not check for it. An empty vector
// arrives as size 0, with a pointer that may be null.
bool decodes(const std::vector<std::uint8_t>& bytes, std::string* reason = nullptr) {
    NetMessage m;
    std::string error;
    const bool ok = decodeMessage(bytes.data(), bytes.size(), m, error);
    if (!ok && error.empty()) ADD_FAILURE() << "a refusal without a reason";
    if (reason) *reason = error;
    return ok;
}

}  // namespace

TEST(NetMessages, EveryFormReadsBackAsWritten) {
    for (const NetMessage& m : sampleMessages()) {
        const std::vector<std::uint8_t> bytes = encodeMessage(m);
        NetMessage back;
        std::string error;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), back, error)) << error;
        // The index tells which form came back. Comparing the bytes of a second encoding then
        // covers the contents without an equality operator on the message types.
        EXPECT_EQ(back.index(), m.index());
        EXPECT_EQ(encodeMessage(back), bytes) << "form " << m.index();
    }
}

TEST(NetMessages, EveryCutAndEveryExtraByteIsRefused) {
    for (const NetMessage& m : sampleMessages()) {
        const std::vector<std::uint8_t> bytes = encodeMessage(m);
        // Tries every shorter length, from no bytes at all to one byte short, so a missing length
        // check at any field shows.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(decodes({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}))
                << "form " << m.index() << " cut to " << n << " bytes";
        // The extra byte is a plain zero after a complete message, so the decoder has to notice
        // that it has not used up its input.
        std::vector<std::uint8_t> longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decodes(longer)) << "form " << m.index() << " with a byte more";
    }
}

TEST(NetMessages, ValuesOutOfRangeAreRefused) {
    // Starts from a message with one key at pass 5 and 10 passes settled, then lets the case
    // change it. A case should break one rule only, so that its refusal tests that rule.
    auto keys = [](auto change) {
        KeysMessage k;
        k.through = 10;
        k.entries = {{5, {NetKey::Left}}};
        change(k);
        return encodeMessage(k);
    };
    // The same for a set-up, starting from two players, speed 0 and a given weather.
    auto setup = [](auto change) {
        SetupMessage s;
        s.answers = Answers{2, false, "", 0, 's'};
        change(s);
        return encodeMessage(s);
    };
    // Changes a byte after encoding, for values that the message types have no name for. The
    // vector comes in by value, so the caller's bytes stay as they are, and at() throws if an
    // offset lies past the end. Offset 37 is the first key of a keys message: 28 bytes of head, 8
    // of pass and 1 of key count come before it.
    auto withByte = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
        b.at(at) = v;
        return b;
    };
    // Offsets: a keys message is kind, side, ack(8), first(8), through(8), count(2), then
    // entries of pass(8), key count, keys.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"unknown kind", {0x63}},
        {"empty", {}},
        {"role 0", withByte(encodeMessage(HelloMessage{}), 3, 0)},
        {"role 3", withByte(encodeMessage(HelloMessage{}), 3, 3)},
        {"side 2", withByte(keys([](KeysMessage&) {}), 1, 2)},
        {"key code 0", withByte(keys([](KeysMessage&) {}), 37, 0)},
        {"key code 4", withByte(keys([](KeysMessage&) {}), 37, 4)},
        {"key count 0", keys([](KeysMessage& k) { k.entries[0].keys.clear(); })},
        {"key count 5", keys([](KeysMessage& k) { k.entries[0].keys.assign(5, NetKey::Left); })},
        {"key pass past through", keys([](KeysMessage& k) { k.entries[0].pass = 11; })},
        {"key pass before first", keys([](KeysMessage& k) { k.first = 6; })},
        {"passes out of order", keys([](KeysMessage& k) {
             // Both entries lie within the settled range, so only their equal passes are at fault:
             // passes must rise strictly.
             k.entries = {{7, {NetKey::Left}}, {7, {NetKey::Right}}};
         })},
        {"first pass 0", keys([](KeysMessage& k) { k.first = 0; })},
        {"first past through + 1", keys([](KeysMessage& k) { k.first = 12; })},
        {"pass too large", keys([](KeysMessage& k) { k.through = maxNetPass + 1; })},
        {"negative ack", keys([](KeysMessage& k) { k.ack = -1; })},
        {"too many entries", keys([](KeysMessage& k) {
             // Raised so that all the added passes stay in range and the number of entries is the
             // only thing over the limit.
             k.through = 1000;
             k.entries.clear();
             for (int p = 1; p <= static_cast<int>(maxKeyEntries) + 1; ++p) k.entries.push_back({p, {NetKey::Left}});
         })},
        {"one player", setup([](SetupMessage& s) { s.answers.playerCount = 1; })},
        {"negative speed", setup([](SetupMessage& s) { s.answers.speed = -1; })},
        {"weather x", setup([](SetupMessage& s) { s.answers.weather = 'x'; })},
        {"weather not given", setup([](SetupMessage& s) { s.answers.weather = 0; })},
        {"arrow 2", withByte(setup([](SetupMessage&) {}), 14, 2)},
        {"track too long", setup([](SetupMessage& s) {
             // Must be set, or the message would break the rule on absent tracks and not the one
             // on length.
             s.trackPresent = true;
             s.trackBytes.assign(maxNetTrackBytes + 1, 0);
         })},
        {"absent track with bytes", setup([](SetupMessage& s) { s.trackBytes.assign(3, 0); })},
        {"leave reason 0", withByte(encodeMessage(LeaveMessage{}), 1, 0)},
        {"leave reason 7", withByte(encodeMessage(LeaveMessage{}), 1, 7)},
        {"keys of race 0", keys([](KeysMessage& k) { k.race = 0; })},
        {"rematch of race 1", encodeMessage(RematchMessage{1})},
    };
    // A failing row does not stop the loop, and its name is printed with the failure.
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(decodes(c.bytes, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(NetMessages, ASetUpOfAnotherProtocolVersionReadsAsThatVersionAlone) {
    SetupMessage s;
    s.protocol = netProtocolVersion + 1;
    std::vector<std::uint8_t> bytes = encodeMessage(s);
    // Keeps the kind and the two-byte protocol version. The decoder must stop there when the
    // version is not its own, and accept whatever follows, so the receiver can still tell which
    // version the other side speaks.
    bytes.resize(3);
    bytes.push_back(0xff);  // whatever the other form holds
    NetMessage m;
    std::string error;
    ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), m, error)) << error;
    EXPECT_EQ(std::get<SetupMessage>(m).protocol, netProtocolVersion + 1);
}
