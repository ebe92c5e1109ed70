// SPDX-License-Identifier: GPL-3.0-or-later
// The ENet transport: one socket, its peers numbered, packets reliable or not. Nothing else in
// the program touches ENet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The port a host listens on when none is given.
constexpr std::uint16_t defaultNetPort = 47100;
// A program's connection says hello at once; a few seconds allow for resends on a lossy link.
constexpr int transportGreetMs = 5000;
// Connections from one address not yet greeted: a few programs starting at once on one machine
// (or behind one router), not enough to take every place.
constexpr int transportUngreetedPerAddress = 4;

struct TransportEvent {
    enum class Kind { Connected, Received, Disconnected } kind = Kind::Received;
    int peer = -1;
    std::vector<std::uint8_t> data;
};

// Tells whether a connection's message makes it one of the program's own.
using TransportGreeting = bool (*)(const std::uint8_t* data, std::size_t size);

// Opens the socket on every address, port 0 for any free one; peers: how many may connect at
// once. A connection whose messages have not greeted within transportGreetMs is dropped (its
// Disconnected event follows); one socket holds one connection, and one address at most
// peers - 2 of them, transportUngreetedPerAddress not yet greeted. False when the port cannot
// be had.
bool transportListen(std::uint16_t port, int peers, TransportGreeting greets);
// The port the socket listens on.
std::uint16_t transportPort();
// Connects to a host; gives its peer number, or -1 when it does not answer within timeoutMs.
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
// then closes the socket.
void transportClose();

// "HOST" or "HOST:PORT" (a name or an IPv4 address): false when the port is not a number from 1 to 65535.
bool splitAddress(const std::string& text, std::string& host, std::uint16_t& port);
