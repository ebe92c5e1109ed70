// SPDX-License-Identifier: GPL-3.0-or-later
// A UDP relay on 127.0.0.1 for the network tests and the benchmark: it forwards each client's
// datagrams to a port and the answers back, each one late by a delay drawn from a range (so
// they pass one another), and drops or duplicates some of them.
//
//   udp_relay --to PORT [--delay MIN-MAX] [--drop PERCENT] [--dup PERCENT] [--seed N]
//             [--idle SECONDS]
//
// It listens on a free port and writes "port N" on stdout. It stops by itself after --idle
// seconds (default 10) without a datagram, and after 10 minutes in any case.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <vector>

#include "relay_flags.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    Clock::time_point at;
    int socket;
    sockaddr_in to;
    std::vector<char> bytes;
    bool operator>(const Pending& o) const { return at > o.at; }
};

const char* const usage = "usage: udp_relay --to PORT [--delay MIN-MAX] [--drop PCT] [--dup PCT] [--seed N] [--idle S]";

int boundSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("udp_relay: socket");
        std::exit(1);
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    int to = 0, delayMin = 0, delayMax = 0, drop = 0, dup = 0, idle = 10;
    unsigned seed = 1;
    readRelayFlags(argc, argv, usage,
                   {numberFlag("--to", to),
                    {"--delay", [&](const char* v) { return std::sscanf(v, "%d-%d", &delayMin, &delayMax) == 2; }},
                    numberFlag("--drop", drop),
                    numberFlag("--dup", dup),
                    numberFlag("--seed", seed),
                    numberFlag("--idle", idle)});
    if (to <= 0 || to > 65535 || delayMin < 0 || delayMax < delayMin) relayUsage(usage);

    const int front = boundSocket();
    sockaddr_in self{};
    socklen_t len = sizeof self;
    ::getsockname(front, reinterpret_cast<sockaddr*>(&self), &len);
    std::printf("port %d\n", ntohs(self.sin_port));
    std::fflush(stdout);

    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99), delay(delayMin, delayMax);
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    // Each client gets a socket of its own towards the port, so the far side tells them apart.
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> upstream;
    std::map<int, sockaddr_in> clientOf;
    const sockaddr_in target = loopback(to);
    const Clock::time_point started = Clock::now();
    Clock::time_point lastHeard = started;

    auto schedule = [&](int socket, const sockaddr_in& dest, const char* data, std::size_t n) {
        if (percent(rng) < drop) return;
        const int copies = percent(rng) < dup ? 2 : 1;
        for (int c = 0; c < copies; ++c)
            queue.push({Clock::now() + std::chrono::milliseconds(delay(rng)), socket, dest, {data, data + n}});
    };

    char buffer[65536];
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now - lastHeard > std::chrono::seconds(idle) || now - started > std::chrono::minutes(10)) return 0;
        while (!queue.empty() && queue.top().at <= now) {
            const Pending& p = queue.top();
            ::sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to),
                     sizeof p.to);
            queue.pop();
        }
        std::vector<pollfd> fds{{front, POLLIN, 0}};
        for (const auto& [fd, client] : clientOf) fds.push_back({fd, POLLIN, 0});
        int wait = 100;
        if (!queue.empty()) {
            const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().at - now).count();
            wait = static_cast<int>(std::max<long long>(0, std::min<long long>(wait, until)));
        }
        if (::poll(fds.data(), fds.size(), wait) <= 0) continue;
        for (const pollfd& p : fds) {
            if (!(p.revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) continue;
            lastHeard = Clock::now();
            if (p.fd == front) {
                const auto key = std::make_pair(from.sin_addr.s_addr, from.sin_port);
                auto it = upstream.find(key);
                if (it == upstream.end()) {
                    it = upstream.emplace(key, boundSocket()).first;
                    clientOf[it->second] = from;
                }
                schedule(it->second, target, buffer, static_cast<std::size_t>(n));
            } else {
                schedule(front, clientOf[p.fd], buffer, static_cast<std::size_t>(n));
            }
        }
    }
}
