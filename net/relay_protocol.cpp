// SPDX-License-Identifier: GPL-3.0-or-later
// Relay message bytes: the kind byte, then the fields (numbers little-endian, texts and codes
// after a length byte), every length checked against what is left.
#include "net/relay_protocol.h"

#include <cctype>
#include <cstring>

// Turns relay messages into bytes and back, and makes and checks room codes. encodeRelay and
// decodeRelay switch over the same kinds and must keep the same field order, as nothing in the
// bytes names a field. Decoding goes through a Reader that remembers the first failure, so a
// message is accepted only if all its fields fit and no byte is left over. The code functions
// share this alphabet, whose order also decides which code a random number gives.
const char relayCodeAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

namespace {

// sizeof counts the closing zero, hence the - 1: 31 characters. The header declares the array
// without a size, so this works only after the definition above.
constexpr std::size_t alphabetSize = sizeof relayCodeAlphabet - 1;
// Must stay at 255 or below to fit the length byte. Writer and reader both use it: putText cuts
// longer text, Reader::text refuses it.
constexpr std::size_t maxRelayText = 200;

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t n = std::min(text.size(), maxRelayText);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

void putPeer(std::vector<std::uint8_t>& out, std::uint16_t peer) {
    out.push_back(static_cast<std::uint8_t>(peer & 0xFF));
    out.push_back(static_cast<std::uint8_t>(peer >> 8));
}

// Walks the bytes without passing their end. Once ok is false it stays false, so a caller may read
// several fields and check once at the end.
struct Reader {
    const std::uint8_t* at;
    std::size_t left;
    bool ok = true;

    std::uint8_t u8() {
        // A missing byte reads as 0 and sets ok to false in the same expression.
        if (left < 1) return static_cast<std::uint8_t>(ok = false);
        --left;
        return *at++;
    }
    std::uint16_t u16() {
        // The low byte is read in its own statement, because the order of two calls within one
        // expression is not fixed. Bytes 2C 01 give 0x2C + 256 = 300.
        const std::uint8_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::string text() {
        const std::size_t n = u8();
        // n comes from the message, so it is held against what is left before any byte is copied.
        if (!ok || n > left || n > maxRelayText) {
            ok = false;
            return {};
        }
        std::string t(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return t;
    }
};

}  // namespace

std::vector<std::uint8_t> encodeRelay(const RelayMessage& m) {
    // The kind byte comes first, for isRelayMessage to look at. An Open for K7Q-4MX is D1, the
    // version, 07 and the seven characters: 10 bytes.
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(m.kind)};
    switch (m.kind) {
        case RelayKind::Open:
            out.push_back(m.version);
            putText(out, m.code);
            break;
        case RelayKind::Join:
            out.push_back(m.version);
            out.push_back(static_cast<std::uint8_t>(m.role));
            putText(out, m.code);
            break;
        case RelayKind::Opened: putText(out, m.code); break;
        case RelayKind::Joined: break;
        case RelayKind::Refused:
            out.push_back(static_cast<std::uint8_t>(m.reason));
            putText(out, m.text);
            break;
        case RelayKind::PeerJoined:
            putPeer(out, m.peer);
            out.push_back(static_cast<std::uint8_t>(m.role));
            break;
        case RelayKind::PeerLeft:
        case RelayKind::DropPeer: putPeer(out, m.peer); break;
        case RelayKind::Data:
            putPeer(out, m.peer);
            out.insert(out.end(), m.data.begin(), m.data.end());
            break;
    }
    return out;
}

bool isRelayMessage(const std::uint8_t* data, std::size_t size) {
    // One range test is enough because the kinds run without a gap from Open to DropPeer. A kind
    // added outside that range would be taken for a game message.
    return size > 0 && data[0] >= static_cast<std::uint8_t>(RelayKind::Open) &&
           data[0] <= static_cast<std::uint8_t>(RelayKind::DropPeer);
}

bool decodeRelay(const std::uint8_t* data, std::size_t size, RelayMessage& m) {
    if (!isRelayMessage(data, size)) return false;
    // size - 1 cannot wrap: the check above has refused an empty message.
    Reader r{data + 1, size - 1};
    // Clears what a reused m held before. After a false return m may be partly filled, so callers
    // must not use it.
    m = RelayMessage{};
    m.kind = static_cast<RelayKind>(data[0]);
    switch (m.kind) {
        case RelayKind::Open:
            m.version = r.u8();
            m.code = r.text();
            break;
        case RelayKind::Join: {
            m.version = r.u8();
            const std::uint8_t role = r.u8();
            // Only the two roles pass. A missing byte reads as 0 and is refused here too.
            if (role != 1 && role != 2) return false;
            m.role = static_cast<RelayRole>(role);
            m.code = r.text();
            break;
        }
        case RelayKind::Opened: m.code = r.text(); break;
        case RelayKind::Joined: break;
        case RelayKind::Refused:
            // Not checked against the known reasons: a number this build does not know still
            // decodes, and relayRefusalText gives its general line for it.
            m.reason = static_cast<RelayRefusal>(r.u8());
            m.text = r.text();
            break;
        case RelayKind::PeerJoined: {
            m.peer = r.u16();
            const std::uint8_t role = r.u8();
            if (role != 1 && role != 2) return false;
            m.role = static_cast<RelayRole>(role);
            break;
        }
        case RelayKind::PeerLeft:
        case RelayKind::DropPeer: m.peer = r.u16(); break;
        case RelayKind::Data:
            m.peer = r.u16();
            if (!r.ok) return false;
            // The payload has no length of its own; it is all that remains, possibly nothing. left
            // is then set to 0 to meet the check at the end.
            m.data.assign(r.at, r.at + r.left);
            r.left = 0;
            break;
    }
    // Trailing bytes fail as well: a Joined of two bytes is refused.
    return r.ok && r.left == 0;
}

std::string normalRoomCode(const std::string& text) {
    std::string chars;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        // A dash is skipped only right after the third character; anywhere else it fails the
        // alphabet test. "k7q-4mx" collects K7Q4MX and returns K7Q-4MX.
        if (c == '-' && i == 3 && chars.size() == 3) continue;
        // strchr also finds the closing zero of the alphabet, so a zero character in text needs
        // its own test.
        if (c == '\0' || std::strchr(relayCodeAlphabet, c) == nullptr) return {};
        chars += c;
    }
    if (chars.size() != 6) return {};
    return chars.substr(0, 3) + "-" + chars.substr(3);
}

std::string roomCodeFrom(std::uint64_t random) {
    std::string code;
    for (int i = 0; i < 6; ++i) {
        if (i == 3) code += '-';
        // Takes base-31 digits from the lowest up: 0 gives 222-222 and 31 gives 232-222. Whether a
        // room already has the code is for the caller to check.
        code += relayCodeAlphabet[random % alphabetSize];
        random /= alphabetSize;
    }
    return code;
}

const char* relayRefusalText(RelayRefusal reason) {
    switch (reason) {
        case RelayRefusal::Version: return "the relay speaks another version of its messages";
        case RelayRefusal::Malformed: return "the relay could not read a message of ours";
        case RelayRefusal::NoRoom: return "no room has that code (its host may have left)";
        case RelayRefusal::CodeTaken: return "another host has that code";
        case RelayRefusal::BadCode: return "a code is three and three letters or digits, like K7Q-4MX";
        case RelayRefusal::TooManyRooms: return "the relay holds all the rooms it takes; try later";
        case RelayRefusal::AddressRooms: return "this address holds all the rooms one address may";
        case RelayRefusal::RoomFull: return "the room is full";
        case RelayRefusal::Flood: return "more messages a second than a race sends";
        case RelayRefusal::TooLarge: return "a message larger than any the game sends";
        case RelayRefusal::WrongPeer: return "a message for a peer that is not in the room";
        case RelayRefusal::HostLeft: return "the room's host left";
        case RelayRefusal::Idle: return "nothing happened in the room for too long";
        case RelayRefusal::SlowReader: return "our link to the relay does not keep up";
    }
    // Reached for a reason outside the list, which decodeRelay lets through.
    return "the relay refused";
}
