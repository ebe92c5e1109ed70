// SPDX-License-Identifier: GPL-3.0-or-later
// The relay under load: one duorace-relay process, ROOMS rooms of two simulated players each
// sending 40 key messages a second, every peer on a socket of its own (as real players are).
// It says the relay's share of a core, its memory a room and the delay it adds one way on
// loopback, p50 and p99: the same peers' delay through the relay less their delay when each
// pair talks directly, both measured by this one loop.
//
//   relay_load RELAY_BINARY [ROOMS [SECONDS]]     (default 500 rooms, 10 s)
#include <enet/enet.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/relay_protocol.h"
#include "tests/support/resident_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double messagesPerSecond = 40;
// A key message's size: kind, side, ack, first, through, one entry, race.
constexpr std::size_t keyMessageBytes = 40;

double nowUs() { return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count(); }

struct Peer {
    ENetHost* host = nullptr;
    ENetPeer* link = nullptr;
    bool hosting = false;  // a room's host: its messages go wrapped to peer 1
    bool wrapped = false;  // it sends and gets the relay's Data messages
    double nextSend = 0;
    bool connected = false;
    std::string code;
    bool inRoom = false;
};

std::vector<Peer> peers;
std::vector<double> delays;  // microseconds, one way
int epollFd = -1;

void watch(Peer& p, int index) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = static_cast<std::uint32_t>(index);
    epoll_ctl(epollFd, EPOLL_CTL_ADD, p.host->socket, &ev);
}

void sendBytes(Peer& p, const std::vector<std::uint8_t>& bytes, bool reliable) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    enet_peer_send(p.link, reliable ? 0 : 1, packet);
    enet_host_flush(p.host);
}

void sendKeys(Peer& p) {
    std::vector<std::uint8_t> payload(keyMessageBytes, 0);
    payload[0] = 5;
    const double t = nowUs();
    std::memcpy(payload.data() + 8, &t, sizeof t);
    if (!p.wrapped) return sendBytes(p, payload, false);
    RelayMessage m = relayOf(RelayKind::Data);
    m.peer = 1;
    m.data = std::move(payload);
    sendBytes(p, encodeRelay(m), false);
}

// A message came: a key message's delay is kept once measuring.
void received(Peer& p, const ENetPacket* packet, bool measuring) {
    std::vector<std::uint8_t> bytes(packet->data, packet->data + packet->dataLength);
    RelayMessage m;
    if (isRelayMessage(bytes.data(), bytes.size()) && decodeRelay(bytes.data(), bytes.size(), m)) {
        if (m.kind == RelayKind::Opened) p.code = m.code;
        if (m.kind == RelayKind::Joined || m.kind == RelayKind::PeerJoined) p.inRoom = true;
        if (m.kind != RelayKind::Data) return;
        bytes = m.data;
    }
    if (bytes.size() != keyMessageBytes || bytes[0] != 5 || !measuring) return;
    double sent = 0;
    std::memcpy(&sent, bytes.data() + 8, sizeof sent);
    delays.push_back(nowUs() - sent);
}

void service(Peer& p, bool measuring) {
    ENetEvent e;
    while (enet_host_service(p.host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            received(p, e.packet, measuring);
            enet_packet_destroy(e.packet);
        }
    }
}

// Services the peers whose sockets have something, for at most ms; and a few more in turn,
// for ENet's resends and pings (all at once would stall this loop for milliseconds, and the
// messages arriving meanwhile would count the stall as the relay's).
void pump(int ms, bool measuring) {
    static std::size_t next = 0;
    for (int i = 0; i < 4 && !peers.empty(); ++i) service(peers[next++ % peers.size()], measuring);
    epoll_event events[256];
    const int n = epoll_wait(epollFd, events, 256, ms);
    for (int i = 0; i < n; ++i) service(peers[events[i].data.u32], measuring);
}

bool waitUntil(const auto& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        pump(1, false);
    }
    return true;
}

Peer client(const char* to, std::uint16_t port) {
    Peer p;
    p.host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host(&address, to);
    address.port = port;
    p.link = enet_host_connect(p.host, &address, 2, 0);
    enet_host_flush(p.host);
    return p;
}

// The traffic: every peer sends at the rate, staggered, for seconds; the delays measured.
void race(double seconds) {
    const double start = nowUs();
    for (std::size_t i = 0; i < peers.size(); ++i)
        peers[i].nextSend =
            start + 1e6 / messagesPerSecond * static_cast<double>(i) / static_cast<double>(peers.size());
    while (nowUs() - start < seconds * 1e6) {
        const double t = nowUs();
        for (Peer& p : peers)
            if (t >= p.nextSend) {
                sendKeys(p);
                p.nextSend += 1e6 / messagesPerSecond;
            }
        pump(0, true);
    }
}

void closeAll() {
    for (Peer& p : peers) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, p.host->socket, nullptr);
        enet_host_destroy(p.host);
    }
    peers.clear();
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The relay's CPU time (user + system) in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: relay_load RELAY_BINARY [ROOMS [SECONDS]]\n");
        return 2;
    }
    const int rooms = argc > 2 ? std::atoi(argv[2]) : 500;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 10;
    enet_initialize();
    epollFd = epoll_create1(0);

    // Direct: each pair's host listens, its guest connects; the same loop, the same rate.
    for (int r = 0; r < rooms; ++r) {
        Peer a;
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        any.port = 0;
        a.host = enet_host_create(&any, 1, 2, 0, 0);
        peers.push_back(a);
        watch(peers.back(), static_cast<int>(peers.size()) - 1);
        ENetAddress bound{};
        enet_socket_get_address(peers.back().host->socket, &bound);
        peers.push_back(client("127.0.0.1", bound.port));
        watch(peers.back(), static_cast<int>(peers.size()) - 1);
    }
    if (!waitUntil([] { return std::all_of(peers.begin(), peers.end(), [](const Peer& p) { return p.connected; }); },
                   30)) {
        std::fprintf(stderr, "relay_load: the direct pairs did not connect\n");
        return 1;
    }
    for (std::size_t i = 0; i < peers.size(); i += 2) peers[i].link = &peers[i].host->peers[0];
    race(seconds);
    const std::vector<double> direct = delays;
    delays.clear();
    closeAll();

    // The relay, started here on a port of its own choosing.
    int err[2];
    if (pipe(err) != 0) return 1;
    const pid_t relay = fork();
    if (relay == 0) {
        dup2(err[1], 2);
        close(err[0]);
        const std::string limit = std::to_string(rooms);
        execl(argv[1], argv[1], "--port", "0", "--rooms", limit.c_str(), "--rooms-per-address", limit.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    char line[256] = {};
    FILE* log = fdopen(err[0], "r");
    if (!std::fgets(line, sizeof line, log)) return 1;
    const char* at = std::strstr(line, "port ");
    if (!at) return 1;
    const auto port = static_cast<std::uint16_t>(std::atoi(at + 5));
    usleep(200000);
    const long idleKb = residentKb(relay);

    // The rooms, one at a time: a host opens, its guest joins by the code.
    for (int r = 0; r < rooms; ++r) {
        peers.push_back(client("127.0.0.1", port));
        Peer* h = &peers.back();
        h->hosting = h->wrapped = true;
        watch(*h, static_cast<int>(peers.size()) - 1);
        if (!waitUntil([&] { return h->connected; }, 10)) return 1;
        sendBytes(*h, encodeRelay(roomRequest(RelayKind::Open, "")), true);
        if (!waitUntil([&] { return !h->code.empty(); }, 10)) return 1;
        const std::string code = h->code;
        peers.push_back(client("127.0.0.1", port));
        Peer* g = &peers.back();
        watch(*g, static_cast<int>(peers.size()) - 1);
        if (!waitUntil([&] { return g->connected; }, 10)) return 1;
        sendBytes(*g, encodeRelay(roomRequest(RelayKind::Join, code)), true);
        if (!waitUntil([&] { return g->inRoom && peers[peers.size() - 2].inRoom; }, 10)) return 1;
    }
    race(1);  // the relay's queues and allocations settle
    delays.clear();
    const long roomsKb = residentKb(relay);
    const double cpu0 = cpuSeconds(relay);
    const auto t0 = Clock::now();
    race(seconds);
    const double share = (cpuSeconds(relay) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    const std::vector<double> relayed = delays;
    closeAll();
    kill(relay, SIGTERM);
    waitpid(relay, nullptr, 0);

    const double perRoomKb = static_cast<double>(roomsKb - idleKb) / rooms;
    const double added50 = (percentile(relayed, 0.5) - percentile(direct, 0.5)) / 1000;
    const double added99 = (percentile(relayed, 0.99) - percentile(direct, 0.99)) / 1000;
    std::printf("relay: %d rooms of 2 peers, %.0f key messages a second each, %.0f s\n", rooms, messagesPerSecond,
                seconds);
    std::printf("  messages measured: %zu direct, %zu through the relay (of %.0f sent)\n", direct.size(),
                relayed.size(), 2 * rooms * messagesPerSecond * seconds);
    std::printf("  one way direct: p50 %.3f ms, p99 %.3f ms; through the relay: p50 %.3f ms, p99 %.3f ms\n",
                percentile(direct, 0.5) / 1000, percentile(direct, 0.99) / 1000, percentile(relayed, 0.5) / 1000,
                percentile(relayed, 0.99) / 1000);
    std::printf("  through the relay: p90 %.3f ms, p95 %.3f ms, p99.9 %.3f ms\n", percentile(relayed, 0.9) / 1000,
                percentile(relayed, 0.95) / 1000, percentile(relayed, 0.999) / 1000);
    std::printf("  relay's share of a core: %.1f %%\n", 100 * share);
    std::printf("  relay's memory: %ld KB idle, %ld KB with the rooms\n", idleKb, roomsKb);
    std::printf("  added delay p99 %.3f ms, target under 2 ms: %s\n", added99, added99 < 2 ? "met" : "MISSED");
    std::printf("  added delay p50 %.3f ms\n", added50);
    std::printf("  memory a room %.1f KB, target under 16 KB: %s\n", perRoomKb, perRoomKb < 16 ? "met" : "MISSED");
    return 0;
}
