// SPDX-License-Identifier: GPL-3.0-or-later
// The network seam: ENet over UDP (transport.cpp) and WebSocket over TCP (transport_ws.cpp,
// in the page transport_web.cpp) behind one set of calls, their peers numbered across both.
// Nothing else in the program touches ENet or a WebSocket library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The port a host listens on when none is given: UDP for ENet, TCP for WebSocket and the site.
constexpr std::uint16_t defaultNetPort = 47100;
// A program's connection says hello at once; a few seconds allow for resends on a lossy link.
constexpr int transportGreetMs = 5000;
// Connections from one address not yet greeted: a few programs starting at once on one machine
// (or behind one router), not enough to take every place.
constexpr int transportUngreetedPerAddress = 4;

// The scheme that asks for a WebSocket link: "ws://HOST:PORT".
constexpr const char* webSocketScheme = "ws://";
// The scheme of a WebSocket link over TLS, "wss://HOST[:PORT]": the page's only, to a relay
// behind a server that speaks TLS.
constexpr const char* secureWebSocketScheme = "wss://";

struct TransportEvent {
    enum class Kind { Connected, Received, Disconnected } kind = Kind::Received;
    int peer = -1;
    // Received: the message; Connected on a listening side: the peer's address, as text.
    std::vector<std::uint8_t> data;
    bool reliable = true;  // Received: whether it was sent reliably (a relay sends it on alike)
};

// Tells whether a connection's message makes it one of the program's own.
using TransportGreeting = bool (*)(const std::uint8_t* data, std::size_t size);

// Opens the ENet socket on UDP PORT and the WebSocket listener on TCP PORT, every address,
// port 0 for any number free on both; peers: how many may connect at once on each. A
// connection whose messages have not greeted within transportGreetMs is dropped (its
// Disconnected event follows); one socket holds one connection, and one address at most
// peers - 2 of them, transportUngreetedPerAddress not yet greeted. False when the port cannot
// be had.
bool transportListen(std::uint16_t port, int peers, TransportGreeting greets);
// The port the host listens on.
std::uint16_t transportPort();
// Whether the host also takes WebSocket peers (the page's link).
bool transportTakesWebSockets();
// The folder whose files the host serves over HTTP on its TCP port ("" none): given before
// transportListen.
void transportServeSite(const std::string& folder);
// Connects to a host (over WebSocket when host starts with ws://); gives its peer number, or
// -1 when it does not answer within timeoutMs.
int transportConnect(const std::string& host, std::uint16_t port, int timeoutMs);
void transportSend(int peer, const std::vector<std::uint8_t>& bytes, bool reliable);
// Sends what is queued and waits at most timeoutMs for one event. False when none came.
bool transportPoll(TransportEvent& event, int timeoutMs);
// How many messages wait for a peer: queued, or sent reliably and not yet acknowledged.
std::size_t transportWaiting(int peer);
// Sends what is queued now.
void transportFlush();
// Parts from a peer once what is queued for it has gone.
void transportDrop(int peer);
// Forgets a peer that no longer answers, without a word to it.
void transportForget(int peer);
// Parts from every peer once what is queued reliably for it has gone (a second at most),
// then closes the sockets.
void transportClose();

// Whether the browser hides the page this program runs in (another tab): never natively.
bool pageHidden();

// "HOST", "HOST:PORT" or "ws://HOST[:PORT]" (a name or an IPv4 address; the scheme stays on
// host): false when the port is not a number from 1 to 65535.
bool splitAddress(const std::string& text, std::string& host, std::uint16_t& port);

// One kind of link behind the seam. Each numbers its own peers from 0; peers: the most at once.
struct TransportKind {
    bool (*listen)(std::uint16_t port, int peers, TransportGreeting greets);
    std::uint16_t (*port)();
    int (*connect)(const std::string& host, std::uint16_t port, int timeoutMs);
    void (*send)(int peer, const std::vector<std::uint8_t>& bytes, bool reliable);
    bool (*poll)(TransportEvent& event, int timeoutMs);
    std::size_t (*waiting)(int peer);
    void (*flush)();
    void (*drop)(int peer);
    void (*forget)(int peer);
    void (*close)();
};

extern const TransportKind enetTransport;       // transport.cpp; not in the page
extern const TransportKind webSocketTransport;  // transport_ws.cpp natively, transport_web.cpp in the page
// The site folder the WebSocket listener serves (transport_ws.cpp).
void webSocketServeSite(const std::string& folder);
