// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the WebSocket link as a stranger on the host's TCP port meets it: each input is what
// a client sends after a correct handshake (frames, pieces of frames, lies about lengths),
// over a real loopback connection to the link in this process. Every message the link hands
// over must be whole and within the size cap, and go through the message reader; the link
// must part from the stranger in the end, whatever it sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/messages.h"
#include "net/transport.h"

namespace {

// The link's cap on one message: a set-up with a whole track and room to spare.
constexpr std::size_t maxMessageBytes = maxNetTrackBytes + 4096;

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) fuzzFault("the link took no connection");
    return fd;
}

void sendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// The handshake, and the link's 101 read back (given time: the fuzz targets run side by side on a
// machine that may be busy).
void handshake(int fd) {
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Protocol: duorace\r\n\r\n";
    sendAll(fd, request.data(), request.size());
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0 || ::recv(fd, &c, 1, 0) != 1) fuzzFault("the handshake went unanswered");
        head += c;
    }
    if (head.rfind("HTTP/1.1 101", 0) != 0) fuzzFault("the handshake was refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint16_t port = [] {
        if (!webSocketTransport.listen(0, 4, nullptr)) fuzzFault("the link could not listen");
        return webSocketTransport.port();
    }();
    const int fd = connectTo(port);
    handshake(fd);
    sendAll(fd, data, size);
    ::shutdown(fd, SHUT_WR);
    // Everything the link hands over for this stranger, up to its parting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int peer = -1;
    bool parted = false;
    TransportEvent e;
    while (!parted && std::chrono::steady_clock::now() < until) {
        char sink[4096];
        while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        if (!webSocketTransport.poll(e, 5)) continue;
        if (e.kind == TransportEvent::Kind::Connected) {
            peer = e.peer;
        } else if (e.kind == TransportEvent::Kind::Received) {
            if (e.peer != peer) fuzzFault("a message from a peer that is not connected");
            if (e.data.size() > maxMessageBytes) fuzzFault("a message past the size cap");
            NetMessage m;
            std::string error;
            if (!decodeMessage(e.data.data(), e.data.size(), m, error) && error.empty())
                fuzzFault("a refusal without a reason");
        } else if (e.peer == peer) {
            parted = true;
        }
    }
    ::close(fd);
    if (!parted) fuzzFault("the link never parted from a stranger who had hung up");
    return 0;
}
