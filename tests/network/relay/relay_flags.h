// SPDX-License-Identifier: GPL-3.0-or-later
// What the test relays (tcp_relay, udp_relay) share: their flags, each "--name VALUE" read by
// the reader of its name, and the address they listen and forward on.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>

struct RelayFlag {
    const char* name;
    std::function<bool(const char* value)> read;  // false: the value is refused
};

// Prints the usage and ends the relay with 2, as for any command line it cannot take.
[[noreturn]] inline void relayUsage(const char* usage) {
    std::fprintf(stderr, "%s\n", usage);
    std::exit(2);
}

// A flag whose value is a number.
template <typename Number>
RelayFlag numberFlag(const char* name, Number& value) {
    return {name, [&value](const char* v) {
                value = static_cast<Number>(std::atoi(v));
                return true;
            }};
}

// Reads every flag of the command line: an unknown one, one without its value or a value its
// reader refuses ends the relay with the usage.
inline void readRelayFlags(int argc, char** argv, const char* usage, std::initializer_list<RelayFlag> flags) {
    if (argc % 2 == 0) relayUsage(usage);
    for (int i = 1; i + 1 < argc; i += 2) {
        const RelayFlag* flag = nullptr;
        for (const RelayFlag& f : flags)
            if (std::strcmp(argv[i], f.name) == 0) flag = &f;
        if (!flag || !flag->read(argv[i + 1])) relayUsage(usage);
    }
}

inline sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
