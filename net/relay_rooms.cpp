// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms of a relay over the transport seam. A peer is a host (its room's owner), a member
// (a guest or spectator of a room) or not yet either; a peer the relay ends is told why, once,
// and is not heard again.
#include "net/relay_rooms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>

#include "net/relay_protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

// More than this many messages waiting for one peer: it does not read what it is sent.
constexpr std::size_t maxWaiting = 4096;
constexpr auto tickEvery = std::chrono::milliseconds(100);

// A second's allowance that refills as time goes: a burst of two seconds' worth, then the rate.
struct Allowance {
    double left = 0;
    Clock::time_point at{};

    bool take(double cost, double perSecond, Clock::time_point now) {
        const double burst = 2 * perSecond;
        left = at == Clock::time_point{}
                   ? burst
                   : std::min(burst, left + std::chrono::duration<double>(now - at).count() * perSecond);
        at = now;
        left -= cost;
        return left >= 0;
    }
};

struct Peer {
    std::string address;
    std::string room;  // "" in none yet
    bool host = false;
    bool ended = false;  // told why it is ended; what it sends now is not read
    std::uint16_t id = 0;
    RelayRole role = RelayRole::Guest;
    Allowance messages, bytes;
};

struct Room {
    int host = -1;
    std::string address;
    std::map<std::uint16_t, int> members;  // the relay's number of a member -> its peer
    std::uint16_t nextId = 1;              // the numbers below it were given
    int guests = 0, spectators = 0;
    Clock::time_point lastSent{};
};

struct Relay {
    RelayLimits limits;
    std::unordered_map<int, Peer> peers;
    std::unordered_map<std::string, Room> rooms;
    std::unordered_map<std::string, int> roomsOf;  // by the hosts' address
    std::mt19937_64 random{std::random_device{}()};
    Clock::time_point lastTick{};
};

Relay relay;

void log(const std::string& line) {
    std::fprintf(stderr, "duorace-relay: %s\n", line.c_str());
    std::fflush(stderr);
}

void sendRelay(int peer, const RelayMessage& m) { transportSend(peer, encodeRelay(m), true); }

void closeRoom(const std::string& code, RelayRefusal why);

// Out of its room: a host's room ends with it, a member's host hears that it left.
void leaveRoom(int number, Peer& p) {
    if (p.room.empty()) return;
    const std::string code = p.room;
    p.room.clear();
    const auto it = relay.rooms.find(code);
    if (it == relay.rooms.end()) return;
    Room& room = it->second;
    if (p.host) {
        room.host = -1;
        closeRoom(code, RelayRefusal::HostLeft);
        return;
    }
    room.members.erase(p.id);
    (p.role == RelayRole::Guest ? room.guests : room.spectators) -= 1;
    RelayMessage left = relayOf(RelayKind::PeerLeft);
    left.peer = p.id;
    if (room.host >= 0) sendRelay(room.host, left);
    (void)number;
}

// The peer is told why and parted from once that has gone; a line in the log says so.
void endPeer(int number, RelayRefusal why, const std::string& detail = "") {
    const auto it = relay.peers.find(number);
    if (it == relay.peers.end() || it->second.ended) return;
    Peer& p = it->second;
    p.ended = true;
    RelayMessage m = relayOf(RelayKind::Refused);
    m.reason = why;
    m.text = relayRefusalText(why);
    sendRelay(number, m);
    transportDrop(number);
    log(p.address + (p.room.empty() ? "" : " (room " + p.room + ")") + ": " + m.text + detail);
    leaveRoom(number, p);
}

void closeRoom(const std::string& code, RelayRefusal why) {
    const auto it = relay.rooms.find(code);
    if (it == relay.rooms.end()) return;
    Room room = std::move(it->second);
    relay.rooms.erase(it);
    if (--relay.roomsOf[room.address] <= 0) relay.roomsOf.erase(room.address);
    log("room " + code + " ended: " + relayRefusalText(why));
    for (const auto& [id, member] : room.members) {
        const auto m = relay.peers.find(member);
        if (m == relay.peers.end()) continue;
        m->second.room.clear();
        RelayMessage told = relayOf(RelayKind::Refused);
        told.reason = why;
        told.text = relayRefusalText(why);
        m->second.ended = true;
        sendRelay(member, told);
        transportDrop(member);
    }
    if (room.host >= 0) {
        const auto h = relay.peers.find(room.host);
        if (h != relay.peers.end() && !h->second.ended) {
            h->second.room.clear();
            endPeer(room.host, why);
        }
    }
}

std::string freshCode() {
    for (;;) {
        std::string code = roomCodeFrom(relay.random());
        if (!relay.rooms.contains(code)) return code;
    }
}

void open(int number, Peer& p, const RelayMessage& m) {
    std::string code;
    if (!m.code.empty()) {
        code = normalRoomCode(m.code);
        if (code.empty()) return endPeer(number, RelayRefusal::BadCode);
        if (relay.rooms.contains(code)) return endPeer(number, RelayRefusal::CodeTaken, ": " + code);
    }
    if (static_cast<int>(relay.rooms.size()) >= relay.limits.rooms) return endPeer(number, RelayRefusal::TooManyRooms);
    if (relay.roomsOf[p.address] >= relay.limits.roomsPerAddress) return endPeer(number, RelayRefusal::AddressRooms);
    if (code.empty()) code = freshCode();
    Room& room = relay.rooms[code];
    room.host = number;
    room.address = p.address;
    room.lastSent = Clock::now();
    ++relay.roomsOf[p.address];
    p.room = code;
    p.host = true;
    RelayMessage opened = relayOf(RelayKind::Opened);
    opened.code = code;
    sendRelay(number, opened);
    log("room " + code + " opened by " + p.address + " (" + std::to_string(relay.rooms.size()) + " rooms)");
}

void join(int number, Peer& p, const RelayMessage& m) {
    const std::string code = normalRoomCode(m.code);
    if (code.empty()) return endPeer(number, RelayRefusal::BadCode);
    const auto it = relay.rooms.find(code);
    if (it == relay.rooms.end()) return endPeer(number, RelayRefusal::NoRoom, ": " + code);
    Room& room = it->second;
    const bool guest = m.role == RelayRole::Guest;
    if ((guest ? room.guests : room.spectators) >=
        (guest ? relay.limits.guestsPerRoom : relay.limits.spectatorsPerRoom))
        return endPeer(number, RelayRefusal::RoomFull, ": " + code);
    // Numbers are not given twice in a room: a message the host sends to one that has left is
    // told from one to a number never given.
    if (room.nextId == 0xFFFF) return endPeer(number, RelayRefusal::RoomFull, ": " + code);
    p.room = code;
    p.id = room.nextId++;
    p.role = m.role;
    room.members[p.id] = number;
    (guest ? room.guests : room.spectators) += 1;
    sendRelay(number, relayOf(RelayKind::Joined));
    RelayMessage came = relayOf(RelayKind::PeerJoined);
    came.peer = p.id;
    came.role = m.role;
    sendRelay(room.host, came);
}

void fromHost(int number, Peer& p, Room& room, const TransportEvent& e) {
    RelayMessage m;
    if (!decodeRelay(e.data.data(), e.data.size(), m)) return endPeer(number, RelayRefusal::Malformed);
    if (m.kind != RelayKind::Data && m.kind != RelayKind::DropPeer) return endPeer(number, RelayRefusal::Malformed);
    const auto member = room.members.find(m.peer);
    if (member == room.members.end()) {
        // One that has left (the host may not have heard yet) is no lie; a number never given is.
        if (m.peer == 0 || m.peer >= room.nextId)
            return endPeer(number, RelayRefusal::WrongPeer, ": peer " + std::to_string(m.peer));
        return;
    }
    if (m.kind == RelayKind::Data) {
        transportSend(member->second, m.data, e.reliable);
        return;
    }
    const int gone = member->second;
    auto g = relay.peers.find(gone);
    if (g != relay.peers.end()) {
        g->second.ended = true;
        leaveRoom(gone, g->second);
    }
    transportDrop(gone);
    (void)p;
}

void received(int number, Peer& p, const TransportEvent& e) {
    const Clock::time_point now = Clock::now();
    if (e.data.size() > relay.limits.messageBytes + 3)
        return endPeer(number, RelayRefusal::TooLarge, " (" + std::to_string(e.data.size()) + " bytes)");
    if (!p.messages.take(1, relay.limits.messagesPerSecond, now) ||
        !p.bytes.take(static_cast<double>(e.data.size()), relay.limits.bytesPerSecond, now))
        return endPeer(number, RelayRefusal::Flood);
    if (p.room.empty()) {
        RelayMessage m;
        if (!decodeRelay(e.data.data(), e.data.size(), m)) return endPeer(number, RelayRefusal::Malformed);
        if (m.kind != RelayKind::Open && m.kind != RelayKind::Join) return endPeer(number, RelayRefusal::Malformed);
        if (m.version != relayProtocolVersion) return endPeer(number, RelayRefusal::Version);
        return m.kind == RelayKind::Open ? open(number, p, m) : join(number, p, m);
    }
    const auto it = relay.rooms.find(p.room);
    if (it == relay.rooms.end()) return;
    Room& room = it->second;
    room.lastSent = now;
    if (p.host) return fromHost(number, p, room, e);
    RelayMessage wrapped = relayOf(RelayKind::Data);
    wrapped.peer = p.id;
    wrapped.data = e.data;
    transportSend(room.host, encodeRelay(wrapped), e.reliable);
}

}  // namespace

int relayPeerSlots(const RelayLimits& limits) {
    // ENet numbers at most 4,095 peers on one socket.
    const long wanted = 2L * limits.rooms + 64;
    return static_cast<int>(std::min<long>(wanted, 4095));
}

void relayStart(const RelayLimits& limits) {
    relay = Relay{};
    relay.limits = limits;
}

bool relayGreets(const std::uint8_t* data, std::size_t size) {
    RelayMessage m;
    return decodeRelay(data, size, m) && (m.kind == RelayKind::Open || m.kind == RelayKind::Join);
}

void relayHandle(const TransportEvent& e) {
    switch (e.kind) {
        case TransportEvent::Kind::Connected:
            relay.peers[e.peer] = Peer{};
            relay.peers[e.peer].address.assign(e.data.begin(), e.data.end());
            return;
        case TransportEvent::Kind::Disconnected: {
            const auto it = relay.peers.find(e.peer);
            if (it == relay.peers.end()) return;
            it->second.ended = true;
            leaveRoom(e.peer, it->second);
            relay.peers.erase(e.peer);
            return;
        }
        case TransportEvent::Kind::Received: {
            const auto it = relay.peers.find(e.peer);
            if (it == relay.peers.end() || it->second.ended) return;
            received(e.peer, it->second, e);
            return;
        }
    }
}

void relayTick() {
    const Clock::time_point now = Clock::now();
    if (now - relay.lastTick < tickEvery) return;
    relay.lastTick = now;
    std::vector<std::string> idle;
    for (const auto& [code, room] : relay.rooms)
        if (now - room.lastSent > std::chrono::seconds(relay.limits.idleSeconds)) idle.push_back(code);
    for (const std::string& code : idle) closeRoom(code, RelayRefusal::Idle);
    // A peer that does not read: a word to it would wait behind the rest, so it is let go.
    std::vector<int> slow;
    for (const auto& [number, p] : relay.peers)
        if (!p.ended && transportWaiting(number) > maxWaiting) slow.push_back(number);
    for (int number : slow) {
        Peer& p = relay.peers[number];
        log(p.address + (p.room.empty() ? "" : " (room " + p.room + ")") + ": " +
            relayRefusalText(RelayRefusal::SlowReader));
        p.ended = true;
        leaveRoom(number, p);
        transportForget(number);
        relay.peers.erase(number);
    }
}

int relayRoomCount() { return static_cast<int>(relay.rooms.size()); }
int relayPeerCount() { return static_cast<int>(relay.peers.size()); }
