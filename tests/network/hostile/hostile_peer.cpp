// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile peers for the network tests: programs on 127.0.0.1 that speak the game's messages
// (or none) to a host the way a broken or malicious one would, or stand between a host and
// its guest.
//
//   hostile_peer --to PORT MODE [--for SECONDS]
//     flood SOCKETS EACH [retry]  connections that never say hello: EACH from each of SOCKETS
//                                 sockets; with retry a connection that ends is made again
//     idle-guest                  says hello as a guest, takes the set-up, is never ready
//     far-keys                    a ready guest whose keys settle passes far ahead
//     no-hashes                   a ready guest that settles every pass and sends no hashes
//     key-flood                   a ready guest in step with the host, four keys every pass
//     hidden-guest                a ready guest in step with the host whose page is hidden
//                                 once the host's keys are past pass 100 ("hidden"): it sends
//                                 no keys until a file "shown" is in its folder, then says it
//                                 shows again ("shown") and keeps in step
//     garbage                     500 messages no one can read, then counts the host's answers
//                                 ("leaves N")
//     wrong-seed                  listens on a free port ("port N") and passes the first guest
//                                 joining there on to the host and back, every message as it
//                                 came but the host's set-up, whose second seed it changes
//                                 ("seed changed"): the guest races apart from the host
//
// It writes what it sees on stdout ("held N", "set-up in", "started", "dropped", "none held")
// and stops by itself after --for seconds (default 30): exit 0 when the host parted from it
// (flood: when none of its connections is left; wrong-seed: when both sides have), else 1.
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "net/messages.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: hostile_peer --to PORT flood|idle-guest|far-keys|no-hashes|key-flood|hidden-guest|garbage|wrong-seed "
        "... [--for SECONDS]\n");
    std::exit(2);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

ENetAddress hostAt(int port) {
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = static_cast<enet_uint16>(port);
    return a;
}

bool live(const ENetPeer& p) { return p.state != ENET_PEER_STATE_DISCONNECTED; }

// Connections that never say hello. Those the host does not answer give up after 3 s.
int flood(int port, int sockets, int each, bool retry, Clock::time_point until) {
    const ENetAddress to = hostAt(port);
    std::vector<ENetHost*> hosts;
    auto connect = [&](ENetHost* h) {
        if (ENetPeer* p = enet_host_connect(h, &to, 2, 0)) enet_peer_timeout(p, 0, 3000, 3000);
    };
    for (int i = 0; i < sockets; ++i) {
        ENetHost* h = enet_host_create(nullptr, static_cast<std::size_t>(each), 2, 0, 0);
        if (h == nullptr) return 1;
        for (int k = 0; k < each; ++k) connect(h);
        hosts.push_back(h);
    }
    int shown = -1;
    bool noneLeft = false;
    while (!noneLeft && Clock::now() < until) {
        int held = 0, left = 0;
        for (ENetHost* h : hosts) {
            ENetEvent e;
            while (enet_host_service(h, &e, 0) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                if (e.type == ENET_EVENT_TYPE_DISCONNECT && retry) connect(h);
            }
            for (std::size_t i = 0; i < h->peerCount; ++i) {
                held += h->peers[i].state == ENET_PEER_STATE_CONNECTED;
                left += live(h->peers[i]);
            }
        }
        if (held != shown) say("held " + std::to_string(shown = held));
        noneLeft = left == 0 && !retry;
        if (noneLeft)
            say("none held");
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!noneLeft) say("still held " + std::to_string(shown));
    for (ENetHost* h : hosts) enet_host_destroy(h);
    return noneLeft ? 0 : 1;
}

struct Guest {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    SetupMessage setup;
    bool setUp = false, started = false, gone = false;
    std::int64_t hostThrough = 0;  // the host's keys are settled through here
    std::int64_t hostAck = 0;      // the host holds our keys through here
};

// Connects over ENet to the host on this machine's port, waiting up to 5 s.
bool connectGuest(Guest& g, int port) {
    g.host = enet_host_create(nullptr, 1, 2, 0, 0);
    const ENetAddress to = hostAt(port);
    g.peer = g.host ? enet_host_connect(g.host, &to, 2, 0) : nullptr;
    ENetEvent e;
    return g.peer != nullptr && enet_host_service(g.host, &e, 5000) > 0 && e.type == ENET_EVENT_TYPE_CONNECT;
}

void send(Guest& g, const NetMessage& m, bool reliable) {
    const std::vector<std::uint8_t> bytes = encodeMessage(m);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    // A peer already parted from takes no packet, and ENet leaves it to us to free.
    if (enet_peer_send(g.peer, reliable ? 0 : 1, packet) < 0) enet_packet_destroy(packet);
}

void service(Guest& g, int ms) {
    ENetEvent e;
    while (!g.gone && enet_host_service(g.host, &e, static_cast<enet_uint32>(ms)) > 0) {
        ms = 0;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) g.gone = true;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        NetMessage m;
        std::string error;
        if (decodeMessage(e.packet->data, e.packet->dataLength, m, error)) {
            if (const auto* s = std::get_if<SetupMessage>(&m)) {
                g.setup = *s;
                g.setUp = true;
            } else if (const auto* k = std::get_if<KeysMessage>(&m)) {
                g.started = true;
                g.hostThrough = std::max(g.hostThrough, k->through);
                g.hostAck = std::max(g.hostAck, k->ack);
            } else if (std::holds_alternative<StartMessage>(m)) {
                g.started = true;
            } else if (const auto* l = std::get_if<LeaveMessage>(&m)) {
                say("left: reason " + std::to_string(static_cast<int>(l->reason)));
            }
        }
        enet_packet_destroy(e.packet);
    }
}

// Messages that are no message of the game's, then what the host answers in 3 s.
int garbage(int port, Clock::time_point until) {
    Guest g;
    if (!connectGuest(g, port)) return 1;
    ENetEvent e;
    const std::uint8_t junk[] = {0xEE, 1, 2, 3};
    for (int i = 0; i < 500; ++i)
        if (enet_peer_send(g.peer, 0, enet_packet_create(junk, sizeof junk, ENET_PACKET_FLAG_RELIABLE)) < 0) break;
    int leaves = 0;
    const auto answered = std::min(until, Clock::now() + std::chrono::seconds(3));
    while (Clock::now() < answered && enet_host_service(g.host, &e, 10) >= 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            NetMessage m;
            std::string error;
            leaves += decodeMessage(e.packet->data, e.packet->dataLength, m, error) &&
                      std::holds_alternative<LeaveMessage>(m);
            enet_packet_destroy(e.packet);
        }
        e.type = ENET_EVENT_TYPE_NONE;
    }
    say("leaves " + std::to_string(leaves));
    enet_host_destroy(g.host);
    return 0;
}

int guest(int port, const std::string& mode, Clock::time_point until) {
    Guest g;
    if (!connectGuest(g, port)) return 1;
    send(g, HelloMessage{netProtocolVersion, NetRole::Guest}, true);
    while (!g.gone && !g.setUp && Clock::now() < until) service(g, 5);
    if (g.setUp) say("set-up in");
    if (mode != "idle-guest") send(g, ReadyMessage{g.setup.programVersion, g.setup.dataHash}, true);
    std::int64_t settled = 0;
    enum class Page { Shown, Hidden, ShownAgain } page = Page::Shown;
    while (!g.gone && Clock::now() < until) {
        service(g, 1);
        if (!g.started || mode == "idle-guest") continue;
        if (settled == 0) say("started");
        if (mode == "hidden-guest" && page == Page::Shown && g.hostThrough > 100) {
            send(g, HiddenMessage{true}, true);
            say("hidden");
            page = Page::Hidden;
        }
        if (page == Page::Hidden) {
            if (!std::filesystem::exists("shown")) continue;
            send(g, HiddenMessage{false}, true);
            say("shown");
            page = Page::ShownAgain;
        }
        KeysMessage m;
        m.side = NetSide::Guest;
        m.ack = g.hostThrough;
        if (mode == "far-keys") {
            // Every message settles another million passes, each of the last 256 with keys.
            m.first = settled + 1;
            m.through = settled + 1'000'000;
            for (std::int64_t p = m.through - 255; p <= m.through; ++p)
                m.entries.push_back({p, {NetKey::Left, NetKey::Right, NetKey::Left, NetKey::Right}});
        } else if (mode == "key-flood") {
            // In step with the host, every pass with as many keys as a pass may hold, from the
            // host's acknowledgement on, as many passes as one message holds.
            m.first = g.hostAck + 1;
            m.through =
                std::min(g.hostAck + static_cast<std::int64_t>(maxKeyEntries), std::max(settled, g.hostThrough + 50));
            for (std::int64_t p = m.first; p <= m.through; ++p)
                m.entries.push_back({p, {NetKey::Left, NetKey::Right, NetKey::Left, NetKey::Right}});
        } else {
            // In step with the host, as a guest with a short delay would be.
            m.first = 1;
            m.through = std::max(settled, g.hostThrough + 50);
        }
        settled = m.through;
        send(g, m, false);
    }
    if (g.gone) say("dropped");
    enet_host_destroy(g.host);
    return g.gone ? 0 : 1;
}

// Sends a message on as it came: on the channel it came on, reliably on the reliable one.
void passOn(ENetPeer* to, enet_uint8 channel, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            channel == 0 ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (enet_peer_send(to, channel, packet) < 0) enet_packet_destroy(packet);
}

// The guest's messages wait until the link to the host is up; the host's set-up goes on with
// its second seed changed, so the guest's race differs from the host's from the first pass.
int wrongSeed(int port, Clock::time_point until) {
    ENetAddress here = hostAt(0);
    ENetHost* h = enet_host_create(&here, 2, 2, 0, 0);
    if (h == nullptr) return 1;
    say("port " + std::to_string(h->address.port));
    ENetPeer* guest = nullptr;
    ENetPeer* host = nullptr;
    bool hostUp = false, guestGone = false, hostGone = false;
    std::vector<std::pair<enet_uint8, std::vector<std::uint8_t>>> waiting;
    while (!(guestGone && hostGone) && Clock::now() < until) {
        ENetEvent e;
        if (enet_host_service(h, &e, 5) <= 0) continue;
        if (e.type == ENET_EVENT_TYPE_CONNECT && e.peer == host) {
            hostUp = true;
            for (const auto& [channel, bytes] : waiting) passOn(host, channel, bytes);
            waiting.clear();
        } else if (e.type == ENET_EVENT_TYPE_CONNECT && guest == nullptr) {
            guest = e.peer;
            const ENetAddress to = hostAt(port);
            host = enet_host_connect(h, &to, 2, 0);
            if (host == nullptr) return 1;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && (e.peer == guest || e.peer == host)) {
            // One side has gone: the other is let go once what it was sent is through.
            (e.peer == guest ? guestGone : hostGone) = true;
            ENetPeer* other = e.peer == guest ? host : guest;
            if (other == nullptr || other->state == ENET_PEER_STATE_DISCONNECTED)
                guestGone = hostGone = true;
            else
                enet_peer_disconnect_later(other, 0);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            std::vector<std::uint8_t> bytes(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            NetMessage m;
            std::string error;
            if (e.peer == host && decodeMessage(bytes.data(), bytes.size(), m, error)) {
                if (auto* s = std::get_if<SetupMessage>(&m)) {
                    s->seeds[1] ^= 1;
                    bytes = encodeMessage(m);
                    say("seed changed");
                }
            }
            if (e.peer == host)
                passOn(guest, e.channelID, bytes);
            else if (e.peer == guest && hostUp)
                passOn(host, e.channelID, bytes);
            else if (e.peer == guest)
                waiting.emplace_back(e.channelID, std::move(bytes));
        }
    }
    enet_host_flush(h);
    enet_host_destroy(h);
    return guestGone && hostGone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int port = 0;
    double seconds = 30;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size())
            port = std::atoi(args[++i].c_str());
        else if (args[i] == "--for" && i + 1 < args.size())
            seconds = std::atof(args[++i].c_str());
        else
            rest.push_back(args[i]);
    }
    if (port <= 0 || port > 65535 || rest.empty() || enet_initialize() != 0) usage();
    const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    if (rest[0] == "flood") {
        if (rest.size() < 3) usage();
        return flood(port, std::atoi(rest[1].c_str()), std::atoi(rest[2].c_str()),
                     rest.size() > 3 && rest[3] == "retry", until);
    }
    if (rest[0] == "garbage") return garbage(port, until);
    if (rest[0] == "wrong-seed") return wrongSeed(port, until);
    if (rest[0] != "idle-guest" && rest[0] != "far-keys" && rest[0] != "no-hashes" && rest[0] != "key-flood" &&
        rest[0] != "hidden-guest")
        usage();
    return guest(port, rest[0], until);
}
