// SPDX-License-Identifier: GPL-3.0-or-later
// The page's WebSocket link on emscripten's websocket.h: one connection to a host, its
// messages whole as the browser hands them over. A wait sleeps through Asyncify, so the
// browser delivers the socket's events meanwhile. A page cannot listen, nor stop reading a
// socket as the native link does when the game falls behind: it ends the link instead once
// more waits than any honest host has in flight.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "net/transport.h"
#include "net/transport_limits.h"
#include "platform/runtime_error.h"

// A page served over https may not open a ws:// link, and emscripten does not catch the
// browser's SecurityError: the page is asked first.
EM_JS(int, pageIsSecure, (), { return typeof location == "object" && location.protocol == "https:" ? 1 : 0; });

EM_JS(int, documentHidden, (), { return typeof document == "object" && document.hidden ? 1 : 0; });

namespace {

using Clock = std::chrono::steady_clock;

// A host keeps at most maxLinkOutgoingBytes queued for a peer and a reader stops reading at
// maxLinkIncomingBytes; past both together nothing but a flood can be waiting here.
constexpr std::size_t maxWaitingBytes = maxLinkOutgoingBytes + maxLinkIncomingBytes;

struct WebLink {
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    bool open = false;
    bool failed = false;
    std::deque<TransportEvent> events;
    std::size_t waitingBytes = 0;  // received, not yet taken by the game
    std::string url;
};

WebLink link;

EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent*, void*) {
    link.open = true;
    return EM_TRUE;
}

// Ends a link that sent more than it may: the game hears of it as of a host that closed it.
void refuse(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s %s; the link ends\n", programName(), link.url.c_str(), what.c_str());
    emscripten_websocket_close(link.socket, 1000, "too much");
    link.open = false;
    link.failed = true;
    link.events.push_back({TransportEvent::Kind::Disconnected, 0, {}, true});
}

EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void*) {
    if (!link.open || e->isText) return EM_TRUE;
    if (e->numBytes > maxLinkMessageBytes) {
        refuse("sent a message of " + std::to_string(e->numBytes) + " bytes, larger than any of the game's (" +
               std::to_string(maxLinkMessageBytes) + ")");
        return EM_TRUE;
    }
    if (link.waitingBytes + e->numBytes > maxWaitingBytes) {
        refuse("sent more than the page could take in time (over " + std::to_string(maxWaitingBytes) +
               " bytes waiting)");
        return EM_TRUE;
    }
    link.waitingBytes += e->numBytes;
    link.events.push_back(
        {TransportEvent::Kind::Received, 0, std::vector<std::uint8_t>(e->data, e->data + e->numBytes), true});
    return EM_TRUE;
}

EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent*, void*) {
    if (link.open) link.events.push_back({TransportEvent::Kind::Disconnected, 0, {}, true});
    link.open = false;
    link.failed = true;
    return EM_TRUE;
}

EM_BOOL onError(int, const EmscriptenWebSocketErrorEvent*, void*) {
    link.failed = true;
    return EM_TRUE;
}

bool webListen(std::uint16_t, int, TransportGreeting) { return false; }

std::uint16_t webPort() { return 0; }

void webForget(int);

int webConnect(const std::string& host, std::uint16_t port, int timeoutMs) {
    // wss://HOST: a relay behind a server that speaks TLS (a page over https needs one).
    const bool tls = host.rfind(secureWebSocketScheme, 0) == 0;
    if (pageIsSecure() && !tls) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "%s: this page came over https, and a browser lets such a page open no ws:// link: "
                     "open the page over http (the host's own link is http://HOST:PORT/)\n",
                     programName());
        return -1;
    }
    const std::string url =
        tls ? host + ":" + std::to_string(port) + "/" : "ws://" + host + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = "duorace";
    link = WebLink{};
    link.url = url;
    link.socket = emscripten_websocket_new(&attributes);
    if (link.socket <= 0) return -1;
    emscripten_websocket_set_onopen_callback(link.socket, nullptr, onOpen);
    emscripten_websocket_set_onmessage_callback(link.socket, nullptr, onMessage);
    emscripten_websocket_set_onclose_callback(link.socket, nullptr, onClose);
    emscripten_websocket_set_onerror_callback(link.socket, nullptr, onError);
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!link.open && !link.failed && Clock::now() < until) emscripten_sleep(5);
    if (link.open) return 0;
    emscripten_websocket_close(link.socket, 1000, "");
    emscripten_websocket_delete(link.socket);
    link = WebLink{};
    return -1;
}

void webSend(int peer, const std::vector<std::uint8_t>& bytes, bool) {
    if (peer != 0 || !link.open) return;
    emscripten_websocket_send_binary(link.socket, const_cast<std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size()));
}

bool webPoll(TransportEvent& event, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (link.events.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        emscripten_sleep(static_cast<unsigned>(std::min<long long>(left, 5)));
    }
    event = std::move(link.events.front());
    link.events.pop_front();
    link.waitingBytes -= std::min(link.waitingBytes, event.data.size());
    return true;
}

// The browser keeps what it has not sent; none of it counts as a backlog of messages.
std::size_t webWaiting(int) { return 0; }

// The browser sends as soon as the page yields.
void webFlush() {}

void webForget(int peer) {
    if (peer != 0 || link.socket <= 0) return;
    emscripten_websocket_close(link.socket, 1000, "");
    link.open = false;
}

// What was sent goes before the parting: the browser's buffer empties first (a second and a
// half at most).
void webDrop(int peer) {
    if (peer != 0 || link.socket <= 0) return;
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    unsigned long long buffered = 0;
    while (link.open && Clock::now() < until &&
           emscripten_websocket_get_buffered_amount(link.socket, &buffered) == EMSCRIPTEN_RESULT_SUCCESS &&
           buffered > 0)
        emscripten_sleep(5);
    webForget(peer);
}

void webClose() {
    if (link.socket <= 0) return;
    webDrop(0);
    emscripten_websocket_delete(link.socket);
    link = WebLink{};
}

}  // namespace

const TransportKind webSocketTransport = {webListen,  webPort,  webConnect, webSend,   webPoll,
                                          webWaiting, webFlush, webDrop,    webForget, webClose};

void webSocketServeSite(const std::string&) {}

bool pageHidden() { return documentHidden() != 0; }
