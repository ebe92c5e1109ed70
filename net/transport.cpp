// SPDX-License-Identifier: GPL-3.0-or-later
// ENet with two channels: 0 reliable and ordered (set-up, hashes, spectators' keys), 1
// unreliable (the players' keys, which repeat what was not acknowledged anyway).
#include "net/transport.h"

#include <enet/enet.h>

#include <chrono>

namespace {

struct TransportState {
    ENetHost* host = nullptr;
    bool initialised = false;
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

// A reliable message is given up on after 20 s of resending (on a lossy link ENet's resends
// back off to seconds); the race itself notices a silent peer after 5 s. Lost packets never
// make ENet hold back the unreliable ones (the key messages repeat what was lost anyway).
void tune(ENetPeer* peer) {
    enet_peer_timeout(peer, 32, 10000, 20000);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

bool open(const ENetAddress* address, int peers) {
    if (!transport.initialised) {
        if (enet_initialize() != 0) return false;
        transport.initialised = true;
    }
    transport.host = enet_host_create(address, static_cast<std::size_t>(peers), 2, 0, 0);
    return transport.host != nullptr;
}

bool enetListen(std::uint16_t port, int peers) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    return open(&address, peers);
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
        if (enet_host_service(transport.host, &event, 5) <= 0) continue;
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
    ENetEvent e;
    for (;;) {
        const int got = enet_host_service(transport.host, &e, static_cast<enet_uint32>(timeoutMs));
        if (got <= 0) return false;
        event.peer = numberOf(e.peer);
        event.data.clear();
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                tune(e.peer);
                event.kind = TransportEvent::Kind::Connected;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                event.kind = TransportEvent::Kind::Received;
                event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                return true;
            case ENET_EVENT_TYPE_DISCONNECT: event.kind = TransportEvent::Kind::Disconnected; return true;
            default: timeoutMs = 0; break;
        }
    }
}

void enetFlush() {
    if (transport.host) enet_host_flush(transport.host);
}

void enetForget(int peer) {
    if (ENetPeer* p = peerAt(peer)) enet_peer_reset(p);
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
            if (enet_host_service(transport.host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        for (std::size_t i = 0; i < transport.host->peerCount; ++i)
            if (connected(transport.host->peers[i])) enet_peer_disconnect_later(&transport.host->peers[i], 0);
        while (std::chrono::steady_clock::now() < until) {
            bool any = false;
            for (std::size_t i = 0; i < transport.host->peerCount; ++i)
                any = any || connected(transport.host->peers[i]);
            if (!any) break;
            if (enet_host_service(transport.host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        for (std::size_t i = 0; i < transport.host->peerCount; ++i)
            if (connected(transport.host->peers[i])) enet_peer_disconnect_now(&transport.host->peers[i], 0);
        enet_host_flush(transport.host);
        enet_host_destroy(transport.host);
    }
    transport.host = nullptr;
}

}  // namespace

const TransportKind enetTransport = {enetListen, enetPort, enetConnect, enetSend, enetPoll,
                                     enetFlush,  enetDrop, enetForget,  enetClose};
