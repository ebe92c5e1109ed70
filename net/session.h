// SPDX-License-Identifier: GPL-3.0-or-later
// A network race of duorace: the flags that ask for one, and the extension of the program
// that hosts, joins or watches it. The host steers car 1, the guest car 2; both run the same
// passes with the same keys (lockstep), spectators follow the key streams a little behind.
#pragma once
#include <cstdint>
#include <string>

struct ProgramExtension;

struct NetOptions {
    bool on = false;
    bool hosting = false;   // --host
    bool watching = false;  // --watch (else --join)
    std::string host;       // whom to join or watch
    std::uint16_t port = 0;
    int delayMs = 100;  // input delay in race time
    std::string site;   // --site DIR: the page's folder a host serves
    // A race through a relay: its address ("" none), and the room's code (a host's own wish,
    // or the room a guest or spectator joins).
    std::string relay;
    std::uint16_t relayPort = 0;
    std::string room;
};

// Takes --host [PORT], --join HOST[:PORT], --watch HOST[:PORT] (ws://HOST[:PORT] for the
// WebSocket link; a room's code instead of the address through a relay), --relay [HOST[:PORT]],
// --room CODE, --net-delay MS and --site DIR out of
// argv (argc shrinks); a flag that is wrong ends the program with exit code 2.
NetOptions takeNetFlags(int& argc, char** argv);

// What runProgram needs for the race asked for (nothing when none was).
ProgramExtension netExtension(const NetOptions& options);

// Exit code of a network race that could not start or did not end as both sides agreed.
constexpr int netFailureExit = 5;
