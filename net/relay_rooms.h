// SPDX-License-Identifier: GPL-3.0-or-later
// The relay's rooms: a host opens one and gets its code, a guest and spectators join by it,
// and every message is sent on to the room's other side as it came, reliably or not. The
// relay reads its own messages only; what the players say to each other stays theirs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/transport.h"

// What one relay takes; each is refused past its limit with a message and a log line.
struct RelayLimits {
    int rooms = 1000;                 // rooms at once
    int roomsPerAddress = 4;          // rooms whose hosts share an address
    int guestsPerRoom = 2;            // the guest, and one more should the first never be ready
    int spectatorsPerRoom = 8;        // as a direct host takes
    double messagesPerSecond = 2000;  // per peer: a host with spectators sends about 1,000
    double bytesPerSecond = 256 * 1024;
    std::size_t messageBytes = 21 * 1024;  // a set-up with a whole track and room to spare
    int idleSeconds = 600;                 // a room where nothing is sent for this long ends
};

// The transport's peers a relay holds at once for these limits.
int relayPeerSlots(const RelayLimits& limits);
// Starts the rooms (none yet) under these limits.
void relayStart(const RelayLimits& limits);
// One event of the transport: a connection, a message, a parting.
void relayHandle(const TransportEvent& event);
// What time ends: idle rooms, peers that do not read. Called every few ms.
void relayTick();
// Rooms and peers now (the log's and the benchmark's).
int relayRoomCount();
int relayPeerCount();
// Whether the first message of a connection is one of the relay's handshake.
bool relayGreets(const std::uint8_t* data, std::size_t size);
