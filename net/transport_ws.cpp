// SPDX-License-Identifier: GPL-3.0-or-later
// The WebSocket link on libwebsockets, and the site the host serves beside it on the same TCP
// port. Nothing else in the program calls libwebsockets.
//
// libwebsockets is serviced on a thread of its own: Debian's build has no external poll to
// share with ENet's wait, and lws_service(ctx, 0) blocks. Only that thread calls into the
// library (but for lws_cancel_service, which wakes it); the game's thread hands it messages
// and takes its events through queues under one lock. A message comes in pieces of the
// receive buffer and is put together before it counts; every queue is bounded, so a peer
// that floods, never reads or never finishes its handshake costs only what the caps allow.
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "net/site_server.h"
#include "net/transport.h"
#include "net/transport_limits.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t maxMessageBytes = maxLinkMessageBytes;
constexpr std::size_t maxIncomingBytes = maxLinkIncomingBytes;
constexpr std::size_t maxOutgoingBytes = maxLinkOutgoingBytes;
constexpr std::size_t receiveBuffer = 4096;
// A connection that has not finished its HTTP request or handshake by then is closed.
constexpr unsigned handshakeSeconds = 10;

struct Outgoing {
    std::vector<std::uint8_t> bytes;  // LWS_PRE bytes of room, then the message
    bool reliable = true;
};

struct Peer {
    lws* wsi = nullptr;  // null: the slot is free
    bool connected = false;
    std::deque<Outgoing> out;
    std::size_t outBytes = 0;
    std::vector<std::uint8_t> partial;  // a message still coming in pieces
    std::size_t inBytes = 0;            // received, not yet taken by the game
    bool paused = false;                // its socket is not read until the game catches up
    bool dropWhenSent = false;
    bool kill = false;
    bool greeted = false;
    Clock::time_point since{};  // when it connected
    std::string address;        // whence
};

struct WsState {
    lws_context* context = nullptr;
    std::thread service;
    bool stop = false;
    bool client = false;
    std::uint16_t port = 0;
    std::string site;
    TransportGreeting greets = nullptr;  // a listening host's: nothing is checked without it
    std::vector<Peer> peers;
    std::deque<TransportEvent> events;
    std::recursive_mutex lock;  // the library calls back into itself
    std::condition_variable_any changed;
};

WsState ws;

int slotOf(lws* wsi) {
    for (std::size_t i = 0; i < ws.peers.size(); ++i)
        if (ws.peers[i].wsi == wsi) return static_cast<int>(i);
    return -1;
}

void push(TransportEvent::Kind kind, int peer, std::vector<std::uint8_t> data = {}) {
    ws.events.push_back({kind, peer, std::move(data)});
    ws.changed.notify_all();
}

// Keys go out with nothing between them and the wire (TCP's Nagle would hold them back for
// an acknowledgement).
void noDelay(lws* wsi) {
    const int fd = lws_get_socket_fd(wsi);
    const int one = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::string addressOf(lws* wsi) {
    char name[64] = {};
    return lws_get_peer_simple(wsi, name, sizeof name) ? std::string(name) : std::string();
}

// As ENet's host admits a connection: one address holds at most peers - 2 places, and
// transportUngreetedPerAddress of them not yet greeted, so strangers cannot take them all.
bool admitted(lws* wsi) {
    const std::string address = addressOf(wsi);
    int same = 0, ungreeted = 0, free = 0;
    for (const Peer& p : ws.peers) {
        if (p.wsi == nullptr) {
            ++free;
            continue;
        }
        if (p.address != address) continue;
        ++same;
        ungreeted += !p.greeted;
    }
    if (free == 0) return false;
    if (ws.greets == nullptr) return true;
    return same < static_cast<int>(ws.peers.size()) - 2 && ungreeted < transportUngreetedPerAddress;
}

int connected(lws* wsi) {
    int slot = -1;
    for (std::size_t i = 0; i < ws.peers.size() && slot < 0; ++i)
        if (ws.peers[i].wsi == nullptr) slot = static_cast<int>(i);
    if (slot < 0) return -1;
    ws.peers[static_cast<std::size_t>(slot)] = Peer{};
    ws.peers[static_cast<std::size_t>(slot)].wsi = wsi;
    ws.peers[static_cast<std::size_t>(slot)].connected = true;
    ws.peers[static_cast<std::size_t>(slot)].since = Clock::now();
    ws.peers[static_cast<std::size_t>(slot)].address = addressOf(wsi);
    noDelay(wsi);
    const std::string& address = ws.peers[static_cast<std::size_t>(slot)].address;
    push(TransportEvent::Kind::Connected, slot, std::vector<std::uint8_t>(address.begin(), address.end()));
    return 0;
}

void closed(lws* wsi) {
    const int slot = slotOf(wsi);
    if (slot < 0) return;
    Peer& p = ws.peers[static_cast<std::size_t>(slot)];
    const bool wasConnected = p.connected;
    p = Peer{};
    if (wasConnected) push(TransportEvent::Kind::Disconnected, slot);
}

int received(lws* wsi, const void* in, std::size_t len) {
    const int slot = slotOf(wsi);
    if (slot < 0) return -1;
    Peer& p = ws.peers[static_cast<std::size_t>(slot)];
    if (p.partial.size() + len > maxMessageBytes) return -1;  // a message past every cap: hang up
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    p.partial.insert(p.partial.end(), bytes, bytes + len);
    if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
    p.inBytes += p.partial.size();
    if (ws.greets && !p.greeted) p.greeted = ws.greets(p.partial.data(), p.partial.size());
    push(TransportEvent::Kind::Received, slot, std::move(p.partial));
    p.partial.clear();
    if (p.inBytes > maxIncomingBytes && !p.paused) {
        p.paused = true;
        lws_rx_flow_control(wsi, 0);
    }
    return 0;
}

int writable(lws* wsi) {
    const int slot = slotOf(wsi);
    if (slot < 0) return -1;
    Peer& p = ws.peers[static_cast<std::size_t>(slot)];
    if (p.kill) return -1;
    if (p.out.empty()) {
        if (!p.dropWhenSent) return 0;
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    Outgoing& o = p.out.front();
    const std::size_t size = o.bytes.size() - LWS_PRE;
    if (lws_write(wsi, o.bytes.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
    p.outBytes -= size;
    p.out.pop_front();
    if (!p.out.empty() || p.dropWhenSent) lws_callback_on_writable(wsi);
    return 0;
}

// The game's thread asked for something: writes, partings, reading again.
void serviceRequests() {
    for (Peer& p : ws.peers) {
        if (p.wsi == nullptr) continue;
        if (p.kill) {
            lws_set_timeout(p.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
            continue;
        }
        if (p.paused && p.inBytes <= maxIncomingBytes / 2) {
            p.paused = false;
            lws_rx_flow_control(p.wsi, 1);
        }
        if (!p.out.empty() || p.dropWhenSent) lws_callback_on_writable(p.wsi);
    }
}

int serveHttp(lws* wsi, const char* uri) {
    SiteFile file;
    if (!siteFile(ws.site, uri ? uri : "", file)) {
        if (lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr)) return -1;
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    const int n = lws_serve_http_file(wsi, file.path.c_str(), file.mime, nullptr, 0);
    if (n < 0) return -1;
    if (n > 0) return lws_http_transaction_completed(wsi) ? -1 : 0;
    return 0;
}

int callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in, std::size_t len) {
    std::lock_guard<std::recursive_mutex> hold(ws.lock);
    switch (reason) {
        case LWS_CALLBACK_HTTP: return serveHttp(wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_FILE_COMPLETION: return lws_http_transaction_completed(wsi) ? -1 : 0;
        // A full house refuses the handshake, as ENet refuses a peer past its count.
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return admitted(wsi) ? 0 : 1;
        case LWS_CALLBACK_ESTABLISHED:
        case LWS_CALLBACK_CLIENT_ESTABLISHED: return connected(wsi);
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR: push(TransportEvent::Kind::Disconnected, -1); return 0;
        case LWS_CALLBACK_RECEIVE:
        case LWS_CALLBACK_CLIENT_RECEIVE: return received(wsi, in, len);
        case LWS_CALLBACK_SERVER_WRITEABLE:
        case LWS_CALLBACK_CLIENT_WRITEABLE: return writable(wsi);
        case LWS_CALLBACK_CLOSED:
        case LWS_CALLBACK_CLIENT_CLOSED:
        case LWS_CALLBACK_WSI_DESTROY: closed(wsi); return 0;
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED: serviceRequests(); return 0;
        default: return 0;
    }
}

// One protocol for the page's files and the race's messages: a browser that names none gets
// the first.
const lws_protocols protocols[] = {
    {"duorace", callback, 0, receiveBuffer, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void serviceLoop() {
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(ws.lock);
            if (ws.stop) return;
            // A connection that has not greeted in time is parted from.
            const Clock::time_point now = Clock::now();
            bool late = false;
            for (Peer& p : ws.peers)
                if (ws.greets && p.wsi && p.connected && !p.greeted && !p.kill &&
                    now - p.since > std::chrono::milliseconds(transportGreetMs))
                    late = p.kill = true;
            if (late) serviceRequests();
        }
        lws_service(ws.context, 50);
    }
}

// Wakes the service thread to act on what was asked under the lock.
void wake() {
    if (ws.context) lws_cancel_service(ws.context);
}

// A program that ends by exit() (a fault in its set-up) stops the service thread first: a
// running thread at exit would end it with std::terminate.
void stopAtExit() {
    if (!ws.service.joinable()) return;
    {
        std::lock_guard<std::recursive_mutex> hold(ws.lock);
        ws.stop = true;
    }
    wake();
    ws.service.join();
    lws_context_destroy(ws.context);
    ws.context = nullptr;
}

bool start(std::uint16_t port, int peers, bool client, TransportGreeting greets) {
    lws_set_log_level(0, nullptr);
    lws_context_creation_info info{};
    info.port = client ? CONTEXT_PORT_NO_LISTEN : port;
    info.protocols = protocols;
    info.gid = static_cast<gid_t>(-1);
    info.uid = static_cast<uid_t>(-1);
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.timeout_secs = handshakeSeconds;
    info.connect_timeout_secs = handshakeSeconds;
    info.timeout_secs_ah_idle = handshakeSeconds;
    // Connections at once, the race's and the site's (a relay's peers and more): past them new
    // ones wait in the backlog.
    info.fd_limit_per_thread = static_cast<unsigned>(std::max(256, peers + 64));
    ws.context = lws_create_context(&info);
    if (ws.context == nullptr) return false;
    static const bool stopsAtExit = std::atexit(stopAtExit) == 0;
    (void)stopsAtExit;
    ws.stop = false;
    ws.client = client;
    ws.greets = greets;
    ws.port = port;
    ws.peers.assign(static_cast<std::size_t>(peers), Peer{});
    ws.events.clear();
    if (!client) {
        // Port 0: the one the system gave.
        if (port == 0) {
            lws_vhost* vhost = lws_get_vhost_by_name(ws.context, "default");
            ws.port = vhost ? static_cast<std::uint16_t>(lws_get_vhost_listen_port(vhost)) : 0;
        }
        ws.service = std::thread(serviceLoop);
    }
    return true;
}

bool wsListen(std::uint16_t port, int peers, TransportGreeting greets) { return start(port, peers, false, greets); }

std::uint16_t wsPort() { return ws.context ? ws.port : 0; }

void wsClose();

int wsConnect(const std::string& host, std::uint16_t port, int timeoutMs) {
    if (ws.context == nullptr && !start(0, 1, true, nullptr)) return -1;
    const std::string hostHeader = host + ":" + std::to_string(port);
    lws_client_connect_info ci{};
    ci.context = ws.context;
    ci.address = host.c_str();
    ci.port = port;
    ci.path = "/";
    ci.host = hostHeader.c_str();
    ci.origin = hostHeader.c_str();
    ci.protocol = protocols[0].name;
    if (lws_client_connect_via_info(&ci) == nullptr) {
        wsClose();
        return -1;
    }
    ws.service = std::thread(serviceLoop);
    std::unique_lock<std::recursive_mutex> hold(ws.lock);
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (auto it = ws.events.begin(); it != ws.events.end(); ++it) {
            if (it->kind == TransportEvent::Kind::Connected) {
                const int peer = it->peer;
                ws.events.erase(it);
                return peer;
            }
            if (it->kind == TransportEvent::Kind::Disconnected) {
                hold.unlock();
                wsClose();
                return -1;
            }
        }
        if (ws.changed.wait_until(hold, until) == std::cv_status::timeout) break;
    }
    hold.unlock();
    wsClose();
    return -1;
}

Peer* peerAt(int peer) {
    if (peer < 0 || static_cast<std::size_t>(peer) >= ws.peers.size()) return nullptr;
    Peer& p = ws.peers[static_cast<std::size_t>(peer)];
    return p.wsi && p.connected && !p.kill ? &p : nullptr;
}

void wsSend(int peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
    {
        std::lock_guard<std::recursive_mutex> hold(ws.lock);
        Peer* p = peerAt(peer);
        if (p == nullptr || p->dropWhenSent) return;
        // A key message says all that the one before it said that is still unacknowledged: a
        // newer one takes the place of one still waiting (TCP delivers both anyway).
        if (!reliable && !p->out.empty() && !p->out.back().reliable && p->out.size() > 1) {
            p->outBytes -= p->out.back().bytes.size() - LWS_PRE;
            p->out.pop_back();
        }
        if (p->outBytes + bytes.size() > maxOutgoingBytes) {
            // A peer that does not read: its keys are given up, and a reliable message that
            // cannot be queued ends the link (the session notices a lost peer).
            if (!reliable) return;
            p->kill = true;
        } else {
            Outgoing o{std::vector<std::uint8_t>(LWS_PRE), reliable};
            o.bytes.insert(o.bytes.end(), bytes.begin(), bytes.end());
            p->outBytes += bytes.size();
            p->out.push_back(std::move(o));
        }
    }
    wake();
}

bool wsPoll(TransportEvent& event, int timeoutMs) {
    std::unique_lock<std::recursive_mutex> hold(ws.lock);
    if (ws.context == nullptr) return false;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A client's failed connect was reported by wsConnect.
        while (!ws.events.empty() && ws.events.front().peer < 0) ws.events.pop_front();
        if (!ws.events.empty()) break;
        if (timeoutMs <= 0 || ws.changed.wait_until(hold, until) == std::cv_status::timeout) {
            while (!ws.events.empty() && ws.events.front().peer < 0) ws.events.pop_front();
            if (ws.events.empty()) return false;
            break;
        }
    }
    event = std::move(ws.events.front());
    ws.events.pop_front();
    bool resume = false;
    if (event.kind == TransportEvent::Kind::Received) {
        Peer& p = ws.peers[static_cast<std::size_t>(event.peer)];
        p.inBytes -= std::min(p.inBytes, event.data.size());
        resume = p.paused && p.inBytes <= maxIncomingBytes / 2;
    }
    hold.unlock();
    if (resume) wake();
    return true;
}

std::size_t wsWaiting(int peer) {
    std::lock_guard<std::recursive_mutex> hold(ws.lock);
    const Peer* p = peerAt(peer);
    return p ? p->out.size() : 0;
}

// wsSend and wsDrop woke the service thread already: another wake for every flush would only
// cost a relay of many peers a switch of threads each time.
void wsFlush() {}

void wsDrop(int peer) {
    {
        std::lock_guard<std::recursive_mutex> hold(ws.lock);
        if (Peer* p = peerAt(peer)) p->dropWhenSent = true;
    }
    wake();
}

void wsForget(int peer) {
    {
        std::lock_guard<std::recursive_mutex> hold(ws.lock);
        if (Peer* p = peerAt(peer)) p->kill = true;
    }
    wake();
}

void wsClose() {
    if (ws.context == nullptr) return;
    if (ws.service.joinable()) {
        // What is queued goes first, then the parting: a second and a half at most.
        const auto until = Clock::now() + std::chrono::milliseconds(1500);
        {
            std::lock_guard<std::recursive_mutex> hold(ws.lock);
            for (Peer& p : ws.peers) p.dropWhenSent = true;
        }
        wake();
        std::unique_lock<std::recursive_mutex> hold(ws.lock);
        auto open = [] {
            for (const Peer& p : ws.peers)
                if (p.wsi) return true;
            return false;
        };
        while (open() && Clock::now() < until) {
            hold.unlock();
            wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            hold.lock();
        }
        ws.stop = true;
        hold.unlock();
        wake();
        ws.service.join();
    }
    lws_context_destroy(ws.context);
    std::lock_guard<std::recursive_mutex> hold(ws.lock);
    ws.context = nullptr;
    ws.peers.clear();
    ws.events.clear();
}

}  // namespace

const TransportKind webSocketTransport = {wsListen,  wsPort,  wsConnect, wsSend,   wsPoll,
                                          wsWaiting, wsFlush, wsDrop,    wsForget, wsClose};

bool pageHidden() { return false; }

void webSocketServeSite(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> hold(ws.lock);
    ws.site = folder;
}
