// SPDX-License-Identifier: GPL-3.0-or-later
// ENet with two channels: 0 reliable and ordered (set-up, hashes, spectators' keys), 1
// unreliable (the players' keys, which repeat what was not acknowledged anyway).
#include "net/transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What a listening host knows of a peer's connection besides ENet's state.
struct PeerRecord {
    Clock::time_point since{};  // when it connected
    bool greeted = false;
};

struct TransportState {
    ENetHost* host = nullptr;
    bool initialised = false;
    TransportGreeting greets = nullptr;  // a listening host's: nothing is checked without it
    std::vector<PeerRecord> records;     // by peer number
};

TransportState transport;

constexpr enet_uint8 reliableChannel = 0;
constexpr enet_uint8 unreliableChannel = 1;

ENetPeer* peerAt(int peer) {
    if (transport.host == nullptr || peer < 0 || static_cast<std::size_t>(peer) >= transport.host->peerCount)
        return nullptr;
    return &transport.host->peers[peer];
}

int numberOf(const ENetPeer* peer) { return static_cast<int>(peer - transport.host->peers); }

// ENet doubles the wait before each resend of a reliable message without end, and gives the
// peer up once that wait has grown past its limit: on a link losing a quarter of its packets
// a message lost six times in a row cost the connection, on one side only, while the other
// waited on. The wait is capped here, so a message is tried every half second at least, and
// a peer is given up only when it has acknowledged nothing for 10 s: a link that is gone, not
// a lossy one. The race itself notices a silent peer after 5 s, on both sides alike.
constexpr enet_uint32 resendWaitLimitMs = 500;
constexpr enet_uint32 silentPeerMs = 10000;

void capResendWaits(ENetList& commands, enet_uint32 limit) {
    for (ENetListIterator it = enet_list_begin(&commands); it != enet_list_end(&commands); it = enet_list_next(it)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        if (command->roundTripTimeout > limit) command->roundTripTimeout = limit;
    }
}

// Before every service of the host: no resend waits much longer than a round trip.
void capResends() {
    for (std::size_t i = 0; i < transport.host->peerCount; ++i) {
        ENetPeer& p = transport.host->peers[i];
        if (p.state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&p.sentReliableCommands)) continue;
        // A link slower than that waits two round trips, not to resend what is on its way.
        const enet_uint32 limit = std::max(resendWaitLimitMs, 2 * p.roundTripTime);
        capResendWaits(p.sentReliableCommands, limit);
        capResendWaits(p.outgoingCommands, limit);
        // ENet looks at its resends when the first one sent is due.
        const auto* first = reinterpret_cast<const ENetOutgoingCommand*>(enet_list_front(&p.sentReliableCommands));
        const enet_uint32 due = first->sentTime + first->roundTripTimeout;
        // Times wrap around: the difference says which comes first.
        if (static_cast<std::int32_t>(due - p.nextTimeout) < 0) p.nextTimeout = due;
    }
}

// Both look at every peer: a host of thousands (a relay) taking one event after another does
// so once a millisecond, not once an event (resends are timed in milliseconds anyway).
bool due(Clock::time_point& last, std::chrono::milliseconds every) {
    const Clock::time_point now = Clock::now();
    if (now - last < every) return false;
    last = now;
    return true;
}

int service(ENetEvent* event, enet_uint32 timeoutMs) {
    static Clock::time_point lastCapped{};
    if (timeoutMs > 0 || due(lastCapped, std::chrono::milliseconds(1))) capResends();
    return enet_host_service(transport.host, event, timeoutMs);
}

// Lost packets never make ENet hold back the unreliable ones (the key messages repeat what
// was lost anyway).
void tune(ENetPeer* peer) {
    enet_peer_timeout(peer, 1u << 16, silentPeerMs, silentPeerMs);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

bool open(const ENetAddress* address, int peers) {
    if (!transport.initialised) {
        if (enet_initialize() != 0) return false;
        transport.initialised = true;
    }
    transport.host = enet_host_create(address, static_cast<std::size_t>(peers), 2, 0, 0);
    transport.records.assign(static_cast<std::size_t>(peers), PeerRecord{});
    return transport.host != nullptr;
}

bool holdsPlace(const ENetPeer& p) {
    return p.state != ENET_PEER_STATE_DISCONNECTED && p.state != ENET_PEER_STATE_ZOMBIE;
}

// Before ENet gives a connection a place: a connect from a socket that holds one already (a
// program has one connection; more are forged), or from an address that holds its share, is
// dropped unanswered, so strangers cannot take every place from the players.
int ENET_CALLBACK admit(ENetHost* host, ENetEvent*) {
    enet_uint16 word = 0;
    if (host->receivedDataLength < sizeof word) return 0;
    std::memcpy(&word, host->receivedData, sizeof word);
    const int peerID =
        ENET_NET_TO_HOST_16(word) & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // Only a connect goes to no peer yet.
    if (peerID != ENET_PROTOCOL_MAXIMUM_PEER_ID) return 0;
    int sameSocket = 0, sameAddress = 0, ungreeted = 0;
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& p = host->peers[i];
        if (!holdsPlace(p) || p.address.host != host->receivedAddress.host) continue;
        ++sameAddress;
        sameSocket += p.address.port == host->receivedAddress.port;
        ungreeted += !transport.records[i].greeted;
    }
    const bool refused = sameSocket > 0 || sameAddress >= static_cast<int>(host->peerCount) - 2 ||
                         ungreeted >= transportUngreetedPerAddress;
    return refused ? 1 : 0;
}

// A connection that has not greeted in time is parted from; false when there is none.
bool dropUngreeted(TransportEvent& event) {
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < transport.host->peerCount; ++i) {
        ENetPeer& p = transport.host->peers[i];
        PeerRecord& r = transport.records[i];
        if (p.state != ENET_PEER_STATE_CONNECTED || r.greeted) continue;
        if (r.since == Clock::time_point{}) r.since = now;
        if (now - r.since < std::chrono::milliseconds(transportGreetMs)) continue;
        enet_peer_disconnect_now(&p, 0);
        r = PeerRecord{};
        event.kind = TransportEvent::Kind::Disconnected;
        event.peer = static_cast<int>(i);
        event.data.clear();
        return true;
    }
    return false;
}

void addressText(const ENetAddress& address, std::vector<std::uint8_t>& out) {
    char name[64] = {};
    if (enet_address_get_host_ip(&address, name, sizeof name) != 0) return;
    out.assign(name, name + std::strlen(name));
}

bool enetListen(std::uint16_t port, int peers, TransportGreeting greets) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!open(&address, peers)) return false;
    transport.greets = greets;
    transport.host->intercept = admit;
    return true;
}

std::uint16_t enetPort() { return transport.host ? transport.host->address.port : 0; }

int enetConnect(const std::string& host, std::uint16_t port, int timeoutMs) {
    if (!transport.host && !open(nullptr, 1)) return -1;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return -1;
    address.port = port;
    ENetPeer* peer = enet_host_connect(transport.host, &address, 2, 0);
    if (peer == nullptr) return -1;
    // ENet starts from a 500 ms round trip, so two lost handshake packets would cost seconds:
    // start from 100 ms, and give up only at the deadline.
    peer->roundTripTime = 100;
    peer->roundTripTimeVariance = 0;
    enet_peer_timeout(peer, 0, static_cast<enet_uint32>(timeoutMs), static_cast<enet_uint32>(timeoutMs));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ENetEvent event;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        // ENet resends only while it is serviced: a wait of its own would block the resends.
        if (service(&event, 5) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer == peer) {
            tune(peer);
            return numberOf(peer);
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) break;
    }
    enet_peer_reset(peer);
    return -1;
}

void enetSend(int peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
    ENetPeer* p = peerAt(peer);
    if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) return;
    // Unsequenced: a late key message is still worth reading, it may fill a gap.
    const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet && enet_peer_send(p, reliable ? reliableChannel : unreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

bool enetPoll(TransportEvent& event, int timeoutMs) {
    if (transport.host == nullptr) return false;
    static Clock::time_point lastGreetCheck{};
    if (transport.greets && due(lastGreetCheck, std::chrono::milliseconds(1)) && dropUngreeted(event)) return true;
    ENetEvent e;
    for (;;) {
        const int got = service(&e, static_cast<enet_uint32>(timeoutMs));
        if (got <= 0) return false;
        event.peer = numberOf(e.peer);
        event.data.clear();
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                tune(e.peer);
                transport.records[event.peer] = PeerRecord{Clock::now(), false};
                event.kind = TransportEvent::Kind::Connected;
                addressText(e.peer->address, event.data);
                return true;
            case ENET_EVENT_TYPE_RECEIVE: {
                event.kind = TransportEvent::Kind::Received;
                event.reliable = e.channelID == reliableChannel;
                event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                PeerRecord& r = transport.records[event.peer];
                if (transport.greets && !r.greeted) r.greeted = transport.greets(event.data.data(), event.data.size());
                return true;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                transport.records[event.peer] = PeerRecord{};
                event.kind = TransportEvent::Kind::Disconnected;
                return true;
            default: timeoutMs = 0; break;
        }
    }
}

std::size_t enetWaiting(int peer) {
    ENetPeer* p = peerAt(peer);
    return p == nullptr ? 0 : enet_list_size(&p->outgoingCommands) + enet_list_size(&p->sentReliableCommands);
}

void enetFlush() {
    if (transport.host) enet_host_flush(transport.host);
}

void enetForget(int peer) {
    if (ENetPeer* p = peerAt(peer)) {
        enet_peer_reset(p);
        transport.records[static_cast<std::size_t>(peer)] = PeerRecord{};
    }
}

void enetDrop(int peer) {
    if (ENetPeer* p = peerAt(peer)) enet_peer_disconnect_later(p, 0);
}

void enetClose() {
    if (transport.host) {
        // What is queued reliably (a last message saying why) goes first, then the parting;
        // a peer that does not answer within a second is dropped.
        auto connected = [](const ENetPeer& p) {
            return p.state != ENET_PEER_STATE_DISCONNECTED && p.state != ENET_PEER_STATE_ZOMBIE;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        ENetEvent event;
        // A parting could overtake the last message on a link that reorders: it waits until
        // every reliable message has been acknowledged.
        auto unacknowledged = [&] {
            for (std::size_t i = 0; i < transport.host->peerCount; ++i) {
                const ENetPeer& p = transport.host->peers[i];
                if (p.state == ENET_PEER_STATE_CONNECTED &&
                    (!enet_list_empty(&p.sentReliableCommands) || !enet_list_empty(&p.outgoingCommands)))
                    return true;
            }
            return false;
        };
        while (std::chrono::steady_clock::now() < until && unacknowledged())
            if (service(&event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        for (std::size_t i = 0; i < transport.host->peerCount; ++i)
            if (connected(transport.host->peers[i])) enet_peer_disconnect_later(&transport.host->peers[i], 0);
        while (std::chrono::steady_clock::now() < until) {
            bool any = false;
            for (std::size_t i = 0; i < transport.host->peerCount; ++i)
                any = any || connected(transport.host->peers[i]);
            if (!any) break;
            if (service(&event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        for (std::size_t i = 0; i < transport.host->peerCount; ++i)
            if (connected(transport.host->peers[i])) enet_peer_disconnect_now(&transport.host->peers[i], 0);
        enet_host_flush(transport.host);
        enet_host_destroy(transport.host);
    }
    transport.host = nullptr;
    transport.greets = nullptr;
}

}  // namespace

const TransportKind enetTransport = {enetListen,  enetPort,  enetConnect, enetSend,   enetPoll,
                                     enetWaiting, enetFlush, enetDrop,    enetForget, enetClose};
