// SPDX-License-Identifier: GPL-3.0-or-later
// duorace-relay: the rendezvous for players who cannot reach each other. A host opens a room
// and hands its code to a friend; the relay sends every message of the room on to its other
// side. It keeps nothing on disk: a restart loses only the rooms it had.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/relay_protocol.h"
#include "net/relay_rooms.h"
#include "net/transport.h"

#ifndef DUORACE_VERSION
#define DUORACE_VERSION "1.0.0"
#endif

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

const char usage[] =
    "Usage: duorace-relay [OPTION]...\n"
    "Relays duorace network races between players who cannot reach each other: a host\n"
    "opens a room and gets a code (like K7Q-4MX), a guest and spectators join by it.\n"
    "\n"
    "  --port PORT               UDP (ENet) and TCP (WebSocket) port (default 47101; 0: any)\n"
    "  --rooms N                 rooms at once (default 1000)\n"
    "  --rooms-per-address N     rooms whose hosts share one address (default 4)\n"
    "  --idle SECONDS            a room where nothing is sent this long ends (default 600)\n"
    "  --help                    this help\n"
    "  --version                 the version\n";

[[noreturn]] void flagError(const std::string& message) {
    std::fprintf(stderr, "duorace-relay: %s (try --help)\n", message.c_str());
    std::exit(2);
}

long number(const std::string& flag, const char* text, long low, long high) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < low || v > high)
        flagError(flag + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    long port = defaultRelayPort;
    RelayLimits limits;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const auto eq = arg.find('=');
        const bool attached = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (attached) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("duorace-relay %s\n", DUORACE_VERSION);
            return 0;
        }
        const bool known = arg == "--port" || arg == "--rooms" || arg == "--rooms-per-address" || arg == "--idle";
        if (!known) flagError("unknown option " + arg);
        if (!attached) {
            if (i + 1 >= argc) flagError(arg + " needs a value");
            value = argv[++i];
        }
        if (arg == "--port") port = number(arg, value.c_str(), 0, 65535);
        if (arg == "--rooms") limits.rooms = static_cast<int>(number(arg, value.c_str(), 1, 2000));
        if (arg == "--rooms-per-address")
            limits.roomsPerAddress = static_cast<int>(number(arg, value.c_str(), 1, 2000));
        if (arg == "--idle") limits.idleSeconds = static_cast<int>(number(arg, value.c_str(), 1, 86400));
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::signal(SIGPIPE, SIG_IGN);
    relayStart(limits);
    if (!transportListen(static_cast<std::uint16_t>(port), relayPeerSlots(limits), relayGreets)) {
        std::fprintf(stderr, "duorace-relay: cannot listen on port %ld\n", port);
        return 1;
    }
    std::fprintf(stderr, "duorace-relay: listening on port %u (UDP for ENet, TCP for WebSocket), %d rooms at most\n",
                 transportPort(), limits.rooms);
    std::fflush(stderr);
    TransportEvent event;
    while (!stopping) {
        // What came is sent on at once. Then a short rest lets the next datagrams gather: every
        // look at the link costs a walk over all its peers, so one look for many messages
        // keeps a busy relay's share of a core low, for a fifth of a millisecond at most.
        int handled = 0;
        while (handled < 512 && transportPoll(event, handled > 0 ? 0 : 20)) {
            relayHandle(event);
            ++handled;
        }
        if (handled > 0) {
            transportFlush();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        relayTick();
    }
    std::fprintf(stderr, "duorace-relay: stopping; %d rooms end\n", relayRoomCount());
    transportClose();
    return 0;
}
