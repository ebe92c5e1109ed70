// SPDX-License-Identifier: GPL-3.0-or-later
// A player's side of a relay: the host opens a room there and its guest and spectators come
// to it as peers of its own; a guest or spectator joins a room by its code and then talks to
// the host as over a direct link. Once a room is open or joined, the transport seam sends
// everything through it (transports.cpp asks relayLink).
#pragma once
#include <cstdint>
#include <string>

#include "net/transport.h"

// Opens a room on the relay at host:port (ws://host for its WebSocket), under wanted or a code
// the relay picks ("" for that); code gets the room's code. A connection that has not greeted
// within transportGreetMs is parted from, as on a listening host. False with error saying why.
bool relayOpenRoom(const std::string& host, std::uint16_t port, const std::string& wanted, TransportGreeting greets,
                   int timeoutMs, std::string& code, std::string& error);
// Joins the room of code on the relay: the host's peer number, or -1 with error saying why.
int relayJoinRoom(const std::string& host, std::uint16_t port, const std::string& code, bool spectator, int timeoutMs,
                  std::string& error);
// Whether the host's room is gone: the relay ended it (it said why on stderr) or went away.
bool relayRoomGone();
// The link through the relay, or null when no room is open or joined.
const TransportKind* relayLink();

// The relay set up for this player when the flags name none: DUORACE_RELAY, else relay= in
// the settings file, else the one this build was made with ("" none).
std::string configuredRelay();
// Where the settings file is looked for.
std::string relaySettingsFile();
