// SPDX-License-Identifier: GPL-3.0-or-later
// The seam over both links: a host listens on both, a guest or spectator connects by one,
// and the peers of both share one numbering (the link's index times peerStride plus its own
// number), so the session never asks which link a peer came by.
#include <charconv>
#include <chrono>
#include <cstring>

#include "net/relay_client.h"
#include "net/transport.h"

namespace {

constexpr int peerStride = 1 << 20;

// The page has no UDP: its only link is the WebSocket. The Windows build has only ENet, so
// no link is the WebSocket's (webSocketKind past the end).
#if defined(DUORACE_NET_ENET) && defined(DUORACE_NET_WEBSOCKET)
const TransportKind* const kinds[] = {&enetTransport, &webSocketTransport};
constexpr int webSocketKind = 1;
#elif defined(DUORACE_NET_WEBSOCKET)
const TransportKind* const kinds[] = {&webSocketTransport};
constexpr int webSocketKind = 0;
#else
const TransportKind* const kinds[] = {&enetTransport};
constexpr int webSocketKind = 1;
#endif
constexpr int kindCount = static_cast<int>(sizeof kinds / sizeof kinds[0]);

struct SeamState {
    bool open[kindCount] = {};
    int nextPolled = 0;  // the link polled first next time, so neither starves the other
};

SeamState seam;

int numbered(int kind, int peer) { return kind * peerStride + peer; }

const TransportKind* kindOf(int peer, int& local) {
    if (peer < 0 || peer / peerStride >= kindCount) return nullptr;
    local = peer % peerStride;
    return seam.open[peer / peerStride] ? kinds[peer / peerStride] : nullptr;
}

bool webSocketAddress(const std::string& host) { return host.rfind(webSocketScheme, 0) == 0; }

}  // namespace

bool transportListen(std::uint16_t port, int peers, TransportGreeting greets) {
    // Port 0: the first link's free port, which must be free on the other link too.
    for (int attempt = 0; attempt < (port == 0 ? 20 : 1); ++attempt) {
        std::uint16_t chosen = port;
        int opened = 0;
        for (; opened < kindCount; ++opened) {
            if (!kinds[opened]->listen(chosen, peers, greets)) break;
            seam.open[opened] = true;
            chosen = kinds[opened]->port();
        }
        if (opened == kindCount) return true;
        for (int k = 0; k < opened; ++k) {
            kinds[k]->close();
            seam.open[k] = false;
        }
    }
    return false;
}

std::uint16_t transportPort() {
    if (const TransportKind* r = relayLink()) return r->port();
    for (int k = 0; k < kindCount; ++k)
        if (seam.open[k]) return kinds[k]->port();
    return 0;
}

#ifdef DUORACE_NET_WEBSOCKET
bool transportTakesWebSockets() { return seam.open[webSocketKind]; }

void transportServeSite(const std::string& folder) { webSocketServeSite(folder); }
#else
bool transportTakesWebSockets() { return false; }

void transportServeSite(const std::string&) {}

bool pageHidden() { return false; }
#endif

int transportConnect(const std::string& host, std::uint16_t port, int timeoutMs) {
    // The page cannot send UDP: a plain address there means its WebSocket too.
    const bool ws = webSocketAddress(host);
    const int kind = ws ? webSocketKind : 0;
    if (kind >= kindCount) return -1;
    const int peer = kinds[kind]->connect(ws ? host.substr(std::strlen(webSocketScheme)) : host, port, timeoutMs);
    if (peer < 0) return -1;
    seam.open[kind] = true;
    return numbered(kind, peer);
}

void transportSend(int peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (const TransportKind* r = relayLink()) return r->send(peer, bytes, reliable);
    int local = 0;
    if (const TransportKind* k = kindOf(peer, local)) k->send(local, bytes, reliable);
}

bool transportPoll(TransportEvent& event, int timeoutMs) {
    if (const TransportKind* r = relayLink()) return r->poll(event, timeoutMs);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Each link is looked at without waiting; then the one link open waits for the rest of
        // the time, or with both open ENet waits a millisecond, woken at once by a datagram,
        // and the WebSocket's queue is looked at between (a wait on both at once would need
        // a poll the two libraries do not share): an ENet peer's message waits for nothing, a
        // WebSocket peer's a millisecond at most, as before.
        int openCount = 0;
        for (int i = 0; i < kindCount; ++i) {
            const int k = (seam.nextPolled + i) % kindCount;
            if (!seam.open[k]) continue;
            ++openCount;
            if (kinds[k]->poll(event, 0)) {
                event.peer = numbered(k, event.peer);
                seam.nextPolled = (k + 1) % kindCount;
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || openCount == 0) return false;
        for (int i = 0; i < kindCount; ++i) {
            const int k = (seam.nextPolled + i) % kindCount;
            if (!seam.open[k]) continue;
            const int wait = openCount == 1 ? static_cast<int>(left) : k == webSocketKind ? 0 : 1;
            if (kinds[k]->poll(event, wait)) {
                event.peer = numbered(k, event.peer);
                seam.nextPolled = (k + 1) % kindCount;
                return true;
            }
        }
    }
}

std::size_t transportWaiting(int peer) {
    if (const TransportKind* r = relayLink()) return r->waiting(peer);
    int local = 0;
    const TransportKind* k = kindOf(peer, local);
    return k ? k->waiting(local) : 0;
}

void transportFlush() {
    if (const TransportKind* r = relayLink()) return r->flush();
    for (int k = 0; k < kindCount; ++k)
        if (seam.open[k]) kinds[k]->flush();
}

void transportDrop(int peer) {
    if (const TransportKind* r = relayLink()) return r->drop(peer);
    int local = 0;
    if (const TransportKind* k = kindOf(peer, local)) k->drop(local);
}

void transportForget(int peer) {
    if (const TransportKind* r = relayLink()) return r->forget(peer);
    int local = 0;
    if (const TransportKind* k = kindOf(peer, local)) k->forget(local);
}

void transportClose() {
    if (const TransportKind* r = relayLink()) return r->close();
    for (int k = 0; k < kindCount; ++k)
        if (seam.open[k]) {
            kinds[k]->close();
            seam.open[k] = false;
        }
}

bool splitAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const bool ws = webSocketAddress(text);
    const std::string rest = ws ? text.substr(std::strlen(webSocketScheme)) : text;
    // A path after the address ("ws://host:port/") is the page's way of writing it.
    const std::string address = ws && !rest.empty() && rest.back() == '/' ? rest.substr(0, rest.size() - 1) : rest;
    const std::size_t colon = address.rfind(':');
    host = colon == std::string::npos ? address : address.substr(0, colon);
    port = defaultNetPort;
    if (host.empty() || host.find('/') != std::string::npos) return false;
    if (ws) host = webSocketScheme + host;
    if (colon == std::string::npos) return true;
    const std::string portText = address.substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() || value < 1 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}
