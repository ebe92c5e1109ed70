// SPDX-License-Identifier: GPL-3.0-or-later
// The WebSocket link between real processes on 127.0.0.1: a native guest and spectator over
// WebSocket, directly and through a TCP relay that delays and stalls; the site the host serves
// on the same TCP port; and strangers on that port that flood, hang up half-way, lie about
// a frame's length or never finish their handshake, while the race goes on for its players.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "net/messages.h"
#include "network/net_processes.h"
#include "support/fixtures.h"

namespace {

const std::string tcpRelayBinary = TCP_RELAY_BINARY;
const std::string netDelay = "--net-delay=1000";

std::string hostDemo(long esc) {
    return demoText(16838, 424304, "b", 10,
                    {{40, "0 75"}, {300, "0 75 0 75"}, {420, "0 77"}, {1200, "0 75"}, {1600, "0 77"}, {esc, "27"}});
}

std::string guestDemo(long esc) {
    return demoText(1, 2, "ignored", 0, {{10, "0 77"}, {250, "0 77"}, {900, "0 75"}, {1300, "0 77 0 77"}, {esc, "27"}});
}

struct Sides {
    std::string host, guest;
};

Sides folders(long hostEsc, long guestEsc) {
    Sides s{gameFolder("host"), gameFolder("guest", {"b.ort"})};
    writeFileText(s.host + "/h.demo", hostDemo(hostEsc));
    writeFileText(s.guest + "/g.demo", guestDemo(guestEsc));
    return s;
}

std::vector<std::string> hostArgs(const std::vector<std::string>& more = {}) {
    std::vector<std::string> a{"--host",  "0", "--headless", "--replay", "h.demo",
                               "--trace", "t", "--record",   "r",        netDelay};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

std::vector<std::string> joinArgs(const std::string& address) {
    return {"--join", address, "--headless", "--replay", "g.demo", "--trace", "t", "--record", "r", netDelay};
}

std::string at(int port, bool webSocket = true) {
    return std::string(webSocket ? "ws://" : "") + "127.0.0.1:" + std::to_string(port);
}

struct TcpRelay {
    std::unique_ptr<Process> process;
    int port = -1;
    TcpRelay(const std::string& folder, int to, const std::vector<std::string>& link) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> args{"--to", std::to_string(to), "--idle", "20"};
        args.insert(args.end(), link.begin(), link.end());
        process = std::make_unique<Process>(folder, tcpRelayBinary, args);
        port = process->port(false, 5);
    }
};

std::string replayTrace(const std::string& hostFolder, const std::string& demo) {
    std::filesystem::copy_file(demo, hostFolder + "/replayed.demo", std::filesystem::copy_options::overwrite_existing);
    Process p(hostFolder, duoraceBinary, {"--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"});
    EXPECT_EQ(p.finish(30), 0) << p.err();
    return fileText(hostFolder + "/replayed.trace");
}

// ---- a stranger's end of a TCP connection

int tcpConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// What the other end sends until it closes, or until seconds have passed (closed false).
std::string readToEnd(int fd, double seconds, bool* closed = nullptr) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    char buffer[65536];
    if (closed) *closed = false;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::string httpGet(int port, const std::string& path) {
    const int fd = tcpConnect(port);
    if (fd < 0) return {};
    sendAll(fd, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    std::string r = readToEnd(fd, 10);
    ::close(fd);
    return r;
}

// A WebSocket frame from a client (masked, as a client's must be).
std::string frame(const std::string& payload, unsigned char opcode = 2, bool fin = true, std::uint64_t claimed = 0) {
    std::string f;
    f += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const std::uint64_t n = claimed ? claimed : payload.size();
    if (n < 126) {
        f += static_cast<char>(0x80 | n);
    } else if (n < 65536) {
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(n >> 8);
        f += static_cast<char>(n & 0xff);
    } else {
        f += static_cast<char>(0x80 | 127);
        for (int i = 7; i >= 0; --i) f += static_cast<char>((n >> (8 * i)) & 0xff);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
    return f;
}

// A WebSocket client's handshake by hand: the socket once the host has answered 101.
int webSocketOpen(int port) {
    const int fd = tcpConnect(port);
    if (fd < 0) return -1;
    sendAll(fd,
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
            "Sec-WebSocket-Protocol: duorace\r\n\r\n");
    std::string head;
    char c = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        if (::recv(fd, &c, 1, 0) != 1) break;
        head += c;
    }
    if (head.rfind("HTTP/1.1 101", 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(WebSocketRace, ANativeGuestAndSpectatorOverWebSocketRaceAsOverUdp) {
    TempDir dir;
    const struct {
        const char* name;
        bool webSocket;
        std::vector<std::string> link;  // through the TCP relay when given
    } cases[] = {
        {"over UDP", false, {}},
        {"over WebSocket", true, {}},
        {"WebSocket, 40 ms each way", true, {"--delay", "40"}},
        {"WebSocket, 20 ms and a 300 ms stall every 500 ms",
         true,
         {"--delay", "20", "--stall", "300", "--every", "500"}},
    };
    std::string first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("host");
        std::filesystem::remove_all("guest");
        std::filesystem::remove_all("viewer");
        const Sides s = folders(2500, 4000);
        // The host has no site: it says the page is missing and still takes WebSocket peers.
        Process host(s.host, duoraceBinary, hostArgs());
        const int port = host.port(true, 5);
        ASSERT_GT(port, 0) << host.err();
        ASSERT_TRUE(host.waitFor(true, "the page is missing", 5)) << host.err();
        std::unique_ptr<TcpRelay> relay;
        if (!c.link.empty()) relay = std::make_unique<TcpRelay>(s.guest + "/../relay", port, c.link);
        const int guestPort = relay ? relay->port : port;
        const std::string viewer = gameFolder("viewer", {"b.ort"});
        Process watch(viewer, duoraceBinary,
                      {"--watch", at(guestPort, c.webSocket), "--headless", "--trace", "t", netDelay});
        ASSERT_TRUE(watch.waitFor(true, "waiting for the host's set-up", 10)) << watch.err();
        Process guest(s.guest, duoraceBinary, joinArgs(at(guestPort, c.webSocket)));
        ASSERT_EQ(guest.finish(90), 0) << guest.err() << host.err();
        ASSERT_EQ(host.finish(10), 0) << host.err();
        ASSERT_EQ(watch.finish(20), 0) << watch.err();
        const std::string trace = fileText(s.host + "/t");
        ASSERT_GT(lineCount(s.host + "/t"), 2400u);
        EXPECT_TRUE(fileText(s.guest + "/t") == trace);
        EXPECT_TRUE(fileText(viewer + "/t") == trace);
        EXPECT_EQ(guest.out(), host.out());
        EXPECT_TRUE(replayTrace(s.host, s.guest + "/r") == trace);
        if (c.webSocket) {
            EXPECT_NE(guest.err().find("joined ws://127.0.0.1:"), std::string::npos) << guest.err();
        }
        // The link changes nothing: the keys decide the race.
        if (first.empty())
            first = trace;
        else
            EXPECT_TRUE(trace == first);
    }
}

TEST(WebSocketRace, TheHostServesOnlyTheSitesOwnFiles) {
    TempDir dir;
    const std::string site = std::filesystem::absolute("site").string();
    std::filesystem::create_directories(site + "/tiles");
    writeFileText(site + "/index.html", "<p>the page</p>");
    writeFileText(site + "/duorace.wasm", "wasm");
    writeFileText(site + "/duorace.data", "data");
    writeFileText(site + "/page.js", "js");
    writeFileText(site + "/tiles/a.ksp", "tile");
    writeFileText(site + "/.hidden.html", "hidden");
    writeFileText(site + "/notes.exe", "unknown kind");
    writeFileText("secret.html", "outside");
    std::filesystem::create_symlink(std::filesystem::absolute("secret.html"), site + "/out.html");
    std::filesystem::create_directory_symlink("..", site + "/up");
    const std::string folder = gameFolder("host");
    writeFileText(folder + "/h.demo", hostDemo(2500));
    Process host(folder, duoraceBinary, hostArgs({"--site", site}));
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0) << host.err();
    ASSERT_TRUE(host.waitFor(true, "a browser joins at http://", 5)) << host.err();
    EXPECT_NE(host.err().find(":" + std::to_string(port) + "/\n"), std::string::npos) << host.err();
    const struct {
        const char* path;
        const char* status;
        const char* type;  // the Content-Type served, for a file that is
        const char* body;
    } cases[] = {
        {"/", "200", "text/html", "<p>the page</p>"},
        {"/index.html?join=127.0.0.1:5", "200", "text/html", "<p>the page</p>"},
        {"/duorace.wasm", "200", "application/wasm", "wasm"},
        {"/duorace.data", "200", "application/octet-stream", "data"},
        {"/page.js", "200", "text/javascript", "js"},
        {"/tiles/a.ksp", "200", "application/octet-stream", "tile"},
        {"/tiles/", "404", nullptr, nullptr},
        {"/tiles", "404", nullptr, nullptr},
        {"/../secret.html", "404", nullptr, nullptr},
        {"/%2e%2e/secret.html", "404", nullptr, nullptr},
        {"/%2E%2E%2Fsecret.html", "404", nullptr, nullptr},
        {"/tiles/..%2f..%2fsecret.html", "404", nullptr, nullptr},
        {"/out.html", "404", nullptr, nullptr},
        {"/up/secret.html", "404", nullptr, nullptr},
        {"/.hidden.html", "404", nullptr, nullptr},
        {"/notes.exe", "404", nullptr, nullptr},
        {"/missing.html", "404", nullptr, nullptr},
        {"//etc/passwd", "404", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string r = httpGet(port, c.path);
        ASSERT_GE(r.size(), 12u) << r;
        EXPECT_EQ(r.substr(9, 3), c.status) << r;
        EXPECT_EQ(r.find("outside"), std::string::npos);
        if (c.type) {
            EXPECT_NE(r.find(std::string("content-type: ") + c.type), std::string::npos) << r;
            EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), c.body);
        }
    }
    host.kill();
}

TEST(WebSocketRace, StrangersOnTheTcpPortChangeNothing) {
    TempDir dir;
    const Sides s = folders(5000, 7000);
    std::string clean;
    {
        Process host(s.host, duoraceBinary, hostArgs());
        const int port = host.port(true, 5);
        ASSERT_GT(port, 0) << host.err();
        TcpRelay relay(s.guest + "/../relay", port, {"--delay", "30"});
        Process guest(s.guest, duoraceBinary, joinArgs(at(relay.port)));
        ASSERT_EQ(guest.finish(90), 0) << guest.err();
        ASSERT_EQ(host.finish(10), 0) << host.err();
        clean = fileText(s.host + "/t");
        std::filesystem::remove(s.host + "/t");
    }
    Process host(s.host, duoraceBinary, hostArgs());
    const int port = host.port(true, 5);
    ASSERT_GT(port, 0) << host.err();
    TcpRelay relay(s.guest + "/../relay", port, {"--delay", "30"});
    Process guest(s.guest, duoraceBinary, joinArgs(at(relay.port)));
    const double until = host.secondsSinceStart() + 20;
    while (tracedPasses(s.host) == 0 && host.running() && host.secondsSinceStart() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(tracedPasses(s.host), 0u) << host.err() << guest.err();

    // 100 connections that never finish a request.
    std::vector<int> halfOpen;
    for (int i = 0; i < 100; ++i)
        if (const int fd = tcpConnect(port); fd >= 0) {
            if (i % 2) sendAll(fd, "GET / HTT");
            halfOpen.push_back(fd);
        }
    // A frame that claims a gigabyte, and a message whose pieces never end: each is hung up on.
    const int liar = webSocketOpen(port);
    ASSERT_GE(liar, 0);
    sendAll(liar, frame(std::string(4096, 'x'), 2, true, 1ull << 30));
    const int pieces = webSocketOpen(port);
    ASSERT_GE(pieces, 0);
    sendAll(pieces, frame(std::string(8000, 'x'), 2, false));
    for (int i = 0; i < 10; ++i) sendAll(pieces, frame(std::string(8000, 'y'), 0, false));
    // A flood of small frames that cannot be read, and a spectator that never reads.
    const int flood = webSocketOpen(port);
    ASSERT_GE(flood, 0);
    std::string many;
    for (int i = 0; i < 2000; ++i) many += frame(std::string(1 + i % 40, static_cast<char>(i)));
    sendAll(flood, many);
    const int deaf = webSocketOpen(port);
    ASSERT_GE(deaf, 0);
    sendAll(deaf, frame(bytesOf(encodeMessage(HelloMessage{netProtocolVersion, NetRole::Spectator}))));
    bool closed = false;
    readToEnd(liar, 10, &closed);
    EXPECT_TRUE(closed) << "a frame of a gigabyte was taken";
    readToEnd(pieces, 10, &closed);
    EXPECT_TRUE(closed) << "a message past the size cap was taken";
    EXPECT_TRUE(host.running()) << "the race ended before the strangers were through";

    EXPECT_EQ(guest.finish(90), 0) << guest.err();
    EXPECT_EQ(host.finish(10), 0) << host.err();
    for (int fd : halfOpen) ::close(fd);
    for (int fd : {liar, pieces, flood, deaf}) ::close(fd);
    EXPECT_TRUE(fileText(s.host + "/t") == clean);
    EXPECT_TRUE(fileText(s.guest + "/t") == clean);
}
