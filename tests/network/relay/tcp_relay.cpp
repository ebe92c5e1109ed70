// SPDX-License-Identifier: GPL-3.0-or-later
// A TCP relay on 127.0.0.1 for the WebSocket tests and the benchmark: it forwards each
// client's stream to a port and the answers back, every byte late by a delay each way, and
// now and then holds both directions still for a while, as a congested TCP link stalls
// (a stream cannot lose bytes, only hold them).
//
//   tcp_relay --to PORT [--delay MS] [--stall MS --every MS] [--idle SECONDS]
//
// It listens on a free port and writes "port N" on stdout. It stops by itself after --idle
// seconds (default 10) without a connection open, and after 10 minutes in any case.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "relay_flags.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Chunk {
    Clock::time_point at;  // when it may go on
    std::vector<char> bytes;
};

// One direction of a connection: what was read from one socket, waiting for the other.
struct Flow {
    int from = -1, to = -1;
    std::deque<Chunk> waiting;
    bool closed = false;  // its reader saw the end
    bool shut = false;    // and its writer passed the end on, once all before it was through
};

struct Pair {
    Flow up, down;  // client to server, server to client
};

const char* const usage = "usage: tcp_relay --to PORT [--delay MS] [--stall MS --every MS] [--idle SECONDS]";

void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int main(int argc, char** argv) {
    int to = 0, delayMs = 0, stallMs = 0, everyMs = 0, idleSeconds = 10;
    readRelayFlags(argc, argv, usage,
                   {numberFlag("--to", to), numberFlag("--delay", delayMs), numberFlag("--stall", stallMs),
                    numberFlag("--every", everyMs), numberFlag("--idle", idleSeconds)});
    if (to <= 0 || (stallMs > 0) != (everyMs > 0)) relayUsage(usage);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in here = loopback(0);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 || ::listen(listener, 16) != 0) return 1;
    socklen_t len = sizeof here;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&here), &len);
    std::printf("port %u\n", ntohs(here.sin_port));
    std::fflush(stdout);

    const Clock::time_point start = Clock::now();
    Clock::time_point lastOpen = start;
    std::vector<Pair> pairs;
    std::vector<char> buffer(65536);
    while (Clock::now() - start < std::chrono::minutes(10)) {
        const Clock::time_point now = Clock::now();
        if (!pairs.empty()) lastOpen = now;
        if (now - lastOpen > std::chrono::seconds(idleSeconds)) break;
        // Within a stall nothing moves on; what was read waits.
        const long since = std::chrono::duration_cast<milliseconds>(now - start).count();
        const bool stalled = everyMs > 0 && since % (everyMs + stallMs) >= everyMs;
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (Pair& p : pairs)
            for (Flow* f : {&p.up, &p.down})
                if (!f->closed) fds.push_back({f->from, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 1);
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in there = loopback(to);
            if (client >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&there), sizeof there) == 0) {
                noDelay(client);
                noDelay(server);
                Pair p;
                p.up.from = p.down.to = client;
                p.up.to = p.down.from = server;
                pairs.push_back(std::move(p));
            } else {
                if (client >= 0) ::close(client);
                ::close(server);
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (Pair& p : pairs)
                for (Flow* f : {&p.up, &p.down}) {
                    if (f->from != fds[i].fd || f->closed) continue;
                    const ssize_t n = ::read(f->from, buffer.data(), buffer.size());
                    if (n <= 0)
                        f->closed = true;
                    else
                        f->waiting.push_back({Clock::now() + milliseconds(delayMs),
                                              std::vector<char>(buffer.begin(), buffer.begin() + n)});
                }
        }
        for (Pair& p : pairs)
            for (Flow* f : {&p.up, &p.down})
                while (!stalled && !f->waiting.empty() && f->waiting.front().at <= Clock::now()) {
                    const std::vector<char>& b = f->waiting.front().bytes;
                    for (std::size_t sent = 0; sent < b.size();) {
                        // A side that has gone costs its own bytes only, not the relay (no SIGPIPE).
                        const ssize_t n = ::send(f->to, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
                        if (n <= 0) break;
                        sent += static_cast<std::size_t>(n);
                    }
                    f->waiting.pop_front();
                }
        // An end passes on as an end of sending only: the other direction still runs, so no
        // byte in flight is lost to a reset. A pair is done when both directions have ended.
        for (auto it = pairs.begin(); it != pairs.end();) {
            for (Flow* f : {&it->up, &it->down})
                if (f->closed && f->waiting.empty() && !f->shut) {
                    ::shutdown(f->to, SHUT_WR);
                    f->shut = true;
                }
            if (it->up.shut && it->down.shut) {
                ::close(it->up.from);
                ::close(it->up.to);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
    return 0;
}
