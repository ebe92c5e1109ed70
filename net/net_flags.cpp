// SPDX-License-Identifier: GPL-3.0-or-later
// The flags that ask for a network race: --host, --join, --watch, --relay, --room,
// --net-delay and --site, read and checked before anything starts.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

#include "net/relay_client.h"
#include "net/relay_protocol.h"
#include "net/session.h"
#include "net/transport.h"
#include "platform/runtime_error.h"

namespace {

[[noreturn]] void flagError(const std::string& message) { fatalError(2, message + " (try --help)"); }

bool portOf(const std::string& text, std::uint16_t& port) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

NetOptions takeNetFlags(int& argc, char** argv) {
    setProgramName("duorace");
    NetOptions o;
    o.port = defaultNetPort;
    std::string relayText;
    bool relayNamed = false;
    std::string hostOrCode;  // six letters that are a host's name unless a relay is named
    int out = 1;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (ended || arg == "--") {
            ended = true;
            argv[out++] = argv[i];
            continue;
        }
        std::string value;
        bool attached = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            attached = true;
        }
        const bool known = arg == "--host" || arg == "--join" || arg == "--watch" || arg == "--net-delay" ||
                           arg == "--site" || arg == "--relay" || arg == "--room";
        if (!known) {
            argv[out++] = argv[i];
            continue;
        }
        if (arg == "--relay") {
            // The address is optional: without it the relay set up for this player.
            if (!attached && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) value = argv[++i];
            relayText = value;
            relayNamed = true;
            continue;
        }
        if (arg == "--host") {
            // The port is optional: a number after --host is its port.
            if (!attached && i + 1 < argc && portOf(argv[i + 1], o.port)) {
                ++i;
            } else if (attached && !portOf(value, o.port)) {
                flagError("--host takes a port from 0 to 65535");
            }
        } else {
            if (!attached) {
                if (i + 1 >= argc) flagError(arg + " needs a value");
                value = argv[++i];
            }
            if (arg == "--site") {
                if (value.empty()) flagError("--site takes a folder");
                o.site = value;
                continue;
            }
            if (arg == "--net-delay") {
                std::uint16_t ms = 0;
                if (!portOf(value, ms) || ms > 10000) flagError("--net-delay takes race time in ms, 0 to 10000");
                o.delayMs = ms;
                continue;
            }
            if (arg == "--room") {
                o.room = normalRoomCode(value);
                if (o.room.empty()) flagError("--room takes a code of three and three letters or digits, like K7Q-4MX");
                continue;
            }
            // A room's code joins through a relay; anything else is the host's address. Six
            // letters alone (no dash, no digit) may be either: a machine called "server" is
            // joined directly unless a relay is named on the command line.
            if (const std::string code = normalRoomCode(value); !code.empty()) {
                o.room = code;
                const bool plainlyCode =
                    value.find('-') != std::string::npos ||
                    std::any_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
                if (!plainlyCode) hostOrCode = value;
            } else if (!splitAddress(value, o.host, o.port)) {
                flagError(arg + " takes HOST or HOST:PORT, or a room's code");
            }
        }
        if (o.on) flagError("only one of --host, --join and --watch");
        o.on = true;
        o.hosting = arg == "--host";
        o.watching = arg == "--watch";
    }
    argc = out;
    argv[argc] = nullptr;
    if (!hostOrCode.empty() && !relayNamed) {
        o.room.clear();
        splitAddress(hostOrCode, o.host, o.port);
    }
    if (!o.on && (relayNamed || !o.room.empty())) flagError("--relay and --room go with --host, --join or --watch");
    // Through a relay: a host that names one or asks for a code, a guest given a code.
    const bool relayed = o.on && (o.hosting ? relayNamed || !o.room.empty() : !o.room.empty());
    if (o.on && !o.hosting && relayNamed && o.room.empty())
        flagError("with --relay, " + std::string(o.watching ? "--watch" : "--join") +
                  " takes a room's code like K7Q-4MX");
    if (relayed) {
        if (relayText.empty()) relayText = configuredRelay();
        if (relayText.empty())
            flagError("a relay must be named: --relay HOST[:PORT], DUORACE_RELAY, or relay=HOST in " +
                      relaySettingsFile());
        // wss://HOST[:PORT]: the relay behind a server that speaks TLS, on 443 unless named.
        const bool tls = relayText.rfind(secureWebSocketScheme, 0) == 0;
        const std::string address = tls ? relayText.substr(std::strlen(secureWebSocketScheme)) : relayText;
        if (!splitAddress(address, o.relay, o.relayPort))
            flagError("--relay takes HOST, HOST:PORT, ws://HOST[:PORT] or wss://HOST[:PORT]");
        // Without a port, the relay's own.
        const std::size_t scheme = o.relay.rfind(webSocketScheme, 0) == 0 ? std::strlen(webSocketScheme) : 0;
        if (address.find(':', scheme) == std::string::npos) o.relayPort = tls ? 443 : defaultRelayPort;
        if (tls) o.relay = secureWebSocketScheme + o.relay;
    }
    return o;
}
