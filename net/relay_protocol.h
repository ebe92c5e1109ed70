// SPDX-License-Identifier: GPL-3.0-or-later
// The relay's own messages: a host opens a room and gets its code, a guest or spectator joins
// by the code, and the relay wraps what it forwards to and from the host with the number of
// the room's peer it comes from or goes to. The game's messages inside are never read by the
// relay: its kind bytes (from 0xD1) lie far from the game's, so a player tells them apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The port a relay listens on when none is given: UDP for ENet, TCP for WebSocket.
constexpr std::uint16_t defaultRelayPort = 47101;
// Raised whenever a relay message changes its form.
constexpr std::uint8_t relayProtocolVersion = 1;

enum class RelayKind : std::uint8_t {
    Open = 0xD1,        // host to relay: a room, under a code of its own or any
    Join = 0xD2,        // guest or spectator to relay: the room of this code
    Opened = 0xD3,      // relay to host: the room's code
    Joined = 0xD4,      // relay to guest or spectator: in the room
    Refused = 0xD5,     // relay to anyone: why it refuses or ends a peer; the link closes
    PeerJoined = 0xD6,  // relay to host: a peer came into its room
    PeerLeft = 0xD7,    // relay to host: a peer of its room left
    Data = 0xD8,        // host to relay and back: a message to or from a peer of the room
    DropPeer = 0xD9     // host to relay: part from this peer of the room
};

enum class RelayRefusal : std::uint8_t {
    Version = 1,       // another form of these messages
    Malformed = 2,     // a message the relay cannot read, or not one for this peer
    NoRoom = 3,        // no room has this code
    CodeTaken = 4,     // the code asked for is another host's
    BadCode = 5,       // not a code of three and three characters
    TooManyRooms = 6,  // the relay holds all the rooms it takes
    AddressRooms = 7,  // this address holds all the rooms one address may
    RoomFull = 8,      // the room holds all the peers it takes
    Flood = 9,         // more messages or bytes a second than a race sends
    TooLarge = 10,     // a message larger than any the game sends
    WrongPeer = 11,    // the host named a peer that is not in its room
    HostLeft = 12,     // the room's host left: the room ends
    Idle = 13,         // nothing was sent in the room for the idle limit
    SlowReader = 14    // what waits for this peer is past every bound: it does not read
};

enum class RelayRole : std::uint8_t { Guest = 1, Spectator = 2 };

struct RelayMessage {
    RelayKind kind = RelayKind::Data;
    std::uint8_t version = relayProtocolVersion;  // Open, Join
    RelayRole role = RelayRole::Guest;            // Join, PeerJoined
    std::string code;                             // Open ("" any), Join, Opened
    RelayRefusal reason = RelayRefusal::Malformed;
    std::string text;                // Refused: one line for the player
    std::uint16_t peer = 0;          // PeerJoined, PeerLeft, Data, DropPeer
    std::vector<std::uint8_t> data;  // Data
};

// A message of this kind, every other field as by default.
inline RelayMessage relayOf(RelayKind kind) {
    RelayMessage m;
    m.kind = kind;
    return m;
}

// What a peer says first to a relay: Open (the code wanted, "" for any) or Join (the room's
// code, as a guest), every other field as by default.
inline RelayMessage roomRequest(RelayKind kind, const std::string& code) {
    RelayMessage m = relayOf(kind);
    m.code = code;
    return m;
}

std::vector<std::uint8_t> encodeRelay(const RelayMessage& message);
// Reads one whole relay message: false when it is short, long or of an unknown kind.
bool decodeRelay(const std::uint8_t* data, std::size_t size, RelayMessage& message);
// Whether bytes are a relay message (by their kind byte), not a game's.
bool isRelayMessage(const std::uint8_t* data, std::size_t size);

// The characters of a code: capitals and digits without the look-alikes 0, O, 1, I and L.
extern const char relayCodeAlphabet[];
// "K7Q-4MX" from text a player typed ("k7q-4mx", "K7Q4MX"): "" when it is no code.
std::string normalRoomCode(const std::string& text);
// A fresh code from a random number.
std::string roomCodeFrom(std::uint64_t random);
// The line a player reads for a refusal.
const char* relayRefusalText(RelayRefusal reason);
