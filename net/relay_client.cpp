// SPDX-License-Identifier: GPL-3.0-or-later
// The relay's link for the players. The host's messages go out wrapped with the number the
// relay gave their peer, and come in wrapped with the sender's; a guest's go as they are.
// A refusal the relay sends (the room ended, a limit) is said on stderr, and counts as the
// other side gone.
#include "net/relay_client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>

#include "net/relay_protocol.h"

#ifndef DUORACE_DEFAULT_RELAY
// Gives the game a transport that reaches its peers through a relay. relayOpenRoom and
// relayJoinRoom connect to the relay, send one request and wait for one answer; if that succeeds,
// relayLink hands out a table of functions with the same shape as a direct link. The functions
// share the single client state: sends wrap a host's bytes for a peer, and clientPoll turns the
// relay's messages back into connect, receive and disconnect events. A lost relay or a refusal
// becomes disconnect events, and clientClose resets the state for another room. The last functions
// find which relay to use.
#define DUORACE_DEFAULT_RELAY ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

// What the host keeps for each peer in its room, from PeerJoined until the peer leaves, is dropped
// or the relay goes.
struct Member {
    Clock::time_point since{};
    bool greeted = false;
};

// State of the one relay connection the process can have. connectRelay and clientClose replace it
// whole, so nothing from an earlier room leaks into the next.
struct ClientState {
    const TransportKind* link = nullptr;  // the relay's link; null before a room
    // The link's own number for the relay, not a player's number. It is -1 when no relay is
    // connected, and the functions below test that before they use the link.
    int relayPeer = -1;
    bool hosting = false;
    std::uint16_t port = 0;
    TransportGreeting greets = nullptr;
    std::map<int, Member> members;  // the host's peers, by the relay's numbers
    // Events owed to the session. One lost relay link may mean several disconnects, while
    // clientPoll returns one event a call, so they wait here.
    std::deque<TransportEvent> events;
    bool told = false;    // the relay's refusal was said
    bool inRoom = false;  // the seam goes through the relay
};

ClientState client;

TransportEvent eventOf(TransportEvent::Kind kind, int peer, std::vector<std::uint8_t> data = {}) {
    TransportEvent e;
    e.kind = kind;
    e.peer = peer;
    e.data = std::move(data);
    return e;
}

// ws://HOST: WebSocket; wss://HOST: WebSocket over TLS, which the link takes with its scheme
// (the page's only); HOST: ENet, but in the page, which has only the WebSocket.
const TransportKind* linkFor(const std::string& host, std::string& address) {
    const bool ws = host.rfind(webSocketScheme, 0) == 0;
    address = ws ? host.substr(std::strlen(webSocketScheme)) : host;
#ifdef DUORACE_NET_ENET
    if (host.rfind(secureWebSocketScheme, 0) == 0) return nullptr;
    if (!ws) return &enetTransport;
#endif
#ifdef DUORACE_NET_WEBSOCKET
    return &webSocketTransport;
#else
    return nullptr;  // the Windows build has no WebSocket link
#endif
}

void sayRefusal(const RelayMessage& m) {
    // One line is enough: later refusals in the same connection stay silent until the state is
    // reset.
    if (client.told) return;
    client.told = true;
    // Flushing stdout first keeps earlier game output ahead of this line when both streams go to
    // the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "duorace: the relay says: %s\n", m.text.empty() ? relayRefusalText(m.reason) : m.text.c_str());
}

// The relay's link is gone: every peer behind it is.
void relayGone() {
    if (client.hosting) {
        // The events are queued before the members are cleared, as the list is the only record of
        // which peers the session still believes in.
        for (const auto& [peer, member] : client.members)
            client.events.push_back(eventOf(TransportEvent::Kind::Disconnected, peer));
        client.members.clear();
    } else {
        // A guest sees a single peer, the host, which has the number 0 here as in relayJoinRoom's
        // result.
        client.events.push_back(eventOf(TransportEvent::Kind::Disconnected, 0));
    }
    if (client.relayPeer >= 0) client.link->drop(client.relayPeer);
    // From here sends do nothing and clientPoll returns false once the queued events are taken. On
    // a host this is also what relayRoomGone reports.
    client.relayPeer = -1;
}

void sendRelay(const RelayMessage& m, bool reliable) {
    if (client.relayPeer >= 0) client.link->send(client.relayPeer, encodeRelay(m), reliable);
}

// The relay's first answer: the message, or false at the deadline or when the link closed.
bool answer(RelayMessage& m, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    TransportEvent e;
    for (;;) {
        // The time left is worked out anew each round, so unrelated events cannot stretch the wait
        // past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        if (!client.link->poll(e, static_cast<int>(left))) continue;
        if (e.kind == TransportEvent::Kind::Disconnected && e.peer == client.relayPeer) return false;
        // Any readable relay message ends the wait, a refusal too; the caller checks whether its
        // kind is the one it hoped for. Other events and unreadable bytes are passed over.
        if (e.kind == TransportEvent::Kind::Received && decodeRelay(e.data.data(), e.data.size(), m)) return true;
    }
}

bool connectRelay(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error) {
    std::string address;
    // Starts from a fresh state, so the fields set below and by the callers are the only ones that
    // differ from their defaults.
    client = ClientState{};
    client.link = linkFor(host, address);
    if (client.link == nullptr) {
#ifdef DUORACE_NET_WEBSOCKET
        error = "duorace links to a relay over ENet (HOST) or WebSocket (ws://HOST); wss:// is the page's";
#else
        error = "this duorace links to a relay over ENet only (HOST)";
#endif
        return false;
    }
    client.port = port;
    client.relayPeer = client.link->connect(address, port, timeoutMs);
    if (client.relayPeer < 0) {
        error = "cannot reach the relay at " + host + ":" + std::to_string(port);
        // Without a link, clientFlush and clientClose have nothing to call.
        client.link = nullptr;
        return false;
    }
    return true;
}

// The relay's answer was not the one hoped for.
void failed(const RelayMessage& m, bool got, std::string& error) {
    error = !got ? "the relay did not answer"
            : m.kind == RelayKind::Refused
                ? "the relay refused: " + (m.text.empty() ? relayRefusalText(m.reason) : m.text)
                : "the relay answered what it should not";
    client.link->close();
    client.link = nullptr;
    client.relayPeer = -1;
}

// A connection to the host that has not greeted in time is parted from, as on a listening host.
bool dropUngreeted(TransportEvent& event) {
    const Clock::time_point now = Clock::now();
    for (auto it = client.members.begin(); it != client.members.end(); ++it) {
        if (it->second.greeted || now - it->second.since < std::chrono::milliseconds(transportGreetMs)) continue;
        RelayMessage drop = relayOf(RelayKind::DropPeer);
        drop.peer = static_cast<std::uint16_t>(it->first);
        sendRelay(drop, true);
        event = eventOf(TransportEvent::Kind::Disconnected, it->first);
        // Erasing invalidates the iterator, hence the return straight after. Further late peers
        // are found by the next calls.
        client.members.erase(it);
        return true;
    }
    return false;
}

// One event of the relay's link as the session sees it; false when it means nothing to it.
bool translate(TransportEvent& e) {
    if (e.peer != client.relayPeer) return false;
    if (e.kind == TransportEvent::Kind::Disconnected) {
        relayGone();
        return false;
    }
    if (e.kind != TransportEvent::Kind::Received) return false;
    RelayMessage m;
    if (!client.hosting) {
        // A guest's game messages arrive unwrapped, so the kind byte decides. Of the relay's own
        // messages only a refusal matters once in the room; the others are swallowed and never
        // reach the game.
        if (isRelayMessage(e.data.data(), e.data.size())) {
            if (decodeRelay(e.data.data(), e.data.size(), m) && m.kind == RelayKind::Refused) {
                sayRefusal(m);
                relayGone();
            }
            return false;
        }
        e.peer = 0;
        return true;
    }
    if (!decodeRelay(e.data.data(), e.data.size(), m)) return false;
    switch (m.kind) {
        case RelayKind::PeerJoined:
            // The time of joining starts the greeting limit that dropUngreeted checks.
            client.members[m.peer] = Member{Clock::now(), false};
            e = eventOf(TransportEvent::Kind::Connected, m.peer);
            return true;
        case RelayKind::PeerLeft:
            // A peer the host dropped itself is already erased, so the relay's notice about it
            // gives no second disconnect.
            if (client.members.erase(m.peer) == 0) return false;
            e = eventOf(TransportEvent::Kind::Disconnected, m.peer);
            return true;
        case RelayKind::Data: {
            const auto member = client.members.find(m.peer);
            // Data still on its way from a peer already dropped ends here, so the session hears
            // nothing from a peer after its disconnect.
            if (member == client.members.end()) return false;
            // Each message is tried until one counts as a greeting; after that the check is
            // skipped. It must read m.data before the move below empties it.
            if (client.greets && !member->second.greeted)
                member->second.greeted = client.greets(m.data.data(), m.data.size());
            // eventOf builds a new event, so the flag is saved first and put back after.
            const bool reliable = e.reliable;
            e = eventOf(TransportEvent::Kind::Received, m.peer, std::move(m.data));
            e.reliable = reliable;
            return true;
        }
        case RelayKind::Refused:
            sayRefusal(m);
            relayGone();
            return false;
        default: return false;
    }
}

// Listening and connecting go through relayOpenRoom and relayJoinRoom instead, so these two slots
// of the table refuse.
bool clientListen(std::uint16_t, int, TransportGreeting) { return false; }

std::uint16_t clientPort() { return client.port; }

int clientConnect(const std::string&, std::uint16_t, int) { return -1; }

// A guest's bytes go as they are and peer is ignored, since the relay is its only way out. A
// host's are wrapped with the peer's number, and dropped if that peer is not in the room.
void clientSend(int peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (client.relayPeer < 0) return;
    if (!client.hosting) {
        client.link->send(client.relayPeer, bytes, reliable);
        return;
    }
    if (!client.members.contains(peer)) return;
    RelayMessage m = relayOf(RelayKind::Data);
    m.peer = static_cast<std::uint16_t>(peer);
    m.data = bytes;
    sendRelay(m, reliable);
}

bool clientPoll(TransportEvent& event, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Queued events come before the check for a lost relay, or the disconnects relayGone left
        // would never be delivered.
        if (!client.events.empty()) {
            event = std::move(client.events.front());
            client.events.pop_front();
            return true;
        }
        if (client.hosting && dropUngreeted(event)) return true;
        if (client.relayPeer < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // A deadline already past becomes a wait of 0, so a timeoutMs of 0 still takes what has
        // arrived. Messages that translate to nothing do not end the call.
        if (!client.link->poll(event, static_cast<int>(std::max<long long>(0, left)))) return false;
        if (translate(event)) return true;
    }
}

// What waits for one peer behind the relay is the relay's to bound; the guest's is the link's.
std::size_t clientWaiting(int) {
    return client.hosting || client.relayPeer < 0 ? 0 : client.link->waiting(client.relayPeer);
}

void clientFlush() {
    if (client.link) client.link->flush();
}

void clientDrop(int peer) {
    if (client.relayPeer < 0) return;
    if (!client.hosting) {
        client.link->drop(client.relayPeer);
        return;
    }
    // Erasing first makes a repeated drop harmless and tells the relay just once.
    if (client.members.erase(peer) == 0) return;
    RelayMessage m = relayOf(RelayKind::DropPeer);
    m.peer = static_cast<std::uint16_t>(peer);
    sendRelay(m, true);
}

void clientForget(int peer) {
    if (client.hosting) {
        clientDrop(peer);
    } else if (client.relayPeer >= 0) {
        client.link->forget(client.relayPeer);
        client.relayPeer = -1;
    }
}

void clientClose() {
    if (client.link) client.link->close();
    client = ClientState{};
}

// Filled by position: the order must match the fields of TransportKind.
const TransportKind relayTransport = {clientListen,  clientPort,  clientConnect, clientSend,   clientPoll,
                                      clientWaiting, clientFlush, clientDrop,    clientForget, clientClose};

}  // namespace

bool relayOpenRoom(const std::string& host, std::uint16_t port, const std::string& wanted, TransportGreeting greets,
                   int timeoutMs, std::string& code, std::string& error) {
    if (!connectRelay(host, port, timeoutMs, error)) return false;
    sendRelay(roomRequest(RelayKind::Open, wanted), true);
    RelayMessage m;
    const bool got = answer(m, timeoutMs);
    if (!got || m.kind != RelayKind::Opened) {
        failed(m, got, error);
        return false;
    }
    // Set only after Opened: until then the state is a guest's, with no members to look after.
    client.hosting = true;
    client.inRoom = true;
    client.greets = greets;
    code = m.code;
    return true;
}

int relayJoinRoom(const std::string& host, std::uint16_t port, const std::string& code, bool spectator, int timeoutMs,
                  std::string& error) {
    if (!connectRelay(host, port, timeoutMs, error)) return -1;
    RelayMessage join = roomRequest(RelayKind::Join, code);
    join.role = spectator ? RelayRole::Spectator : RelayRole::Guest;
    sendRelay(join, true);
    RelayMessage m;
    const bool got = answer(m, timeoutMs);
    if (!got || m.kind != RelayKind::Joined) {
        failed(m, got, error);
        return -1;
    }
    client.inRoom = true;
    return 0;
}

// clientClose clears inRoom, so a room the host closed itself does not count as gone.
bool relayRoomGone() { return client.inRoom && client.hosting && client.relayPeer < 0; }

const TransportKind* relayLink() { return client.inRoom ? &relayTransport : nullptr; }

std::string relaySettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/duorace/settings";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "~") + "/.config/duorace/settings";
}

// An empty variable counts as unset. In the file the first relay line decides, even with an empty
// value; the built-in default is used when no line names one or the file cannot be opened.
std::string configuredRelay() {
    if (const char* named = std::getenv("DUORACE_RELAY"); named && *named) return named;
    // Lines of NAME=VALUE; # starts a comment.
    std::ifstream settings(relaySettingsFile());
    std::string line;
    while (std::getline(settings, line)) {
        // With no #, find gives npos and substr keeps the whole line. "relay = HOST:47101 # home"
        // is cut to "relay = HOST:47101 ", then split at = and trimmed to "relay" and
        // "HOST:47101".
        line = line.substr(0, line.find('#'));
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](const std::string& t) {
            const std::size_t a = t.find_first_not_of(" \t\r"), b = t.find_last_not_of(" \t\r");
            return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
        };
        if (trim(line.substr(0, eq)) == "relay") return trim(line.substr(eq + 1));
    }
    return DUORACE_DEFAULT_RELAY;
}
