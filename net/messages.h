// SPDX-License-Identifier: GPL-3.0-or-later
// The messages host, guest and spectators send one another, how they are written, and how
// they are read back with every length and range checked before anything is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/answers.h"

// Raised whenever a message changes its form: a host and a guest of different forms refuse
// each other before the race. 3: a page says when the browser hides it. 4: the set-up says
// whether the race is a time trial, and of how many laps.
constexpr std::uint16_t netProtocolVersion = 4;

// Passes far beyond any race that could be run, so a hostile pass number is refused.
constexpr std::int64_t maxNetPass = 1'000'000'000'000LL;
constexpr std::size_t maxNetText = 255;
// A track file is 19,860 bytes; what lies past its end is never read, so it is not sent.
constexpr std::size_t maxNetTrackBytes = 19'860;
constexpr int maxKeysPerPass = 4;
// Key entries one key message may hold; a longer backlog is sent over several messages.
constexpr std::size_t maxKeyEntries = 256;

// The keys a player sends: the steering arrows and Esc, nothing else.
enum class NetKey : std::uint8_t { Left = 1, Right = 2, Esc = 3 };

enum class NetRole : std::uint8_t { Guest = 1, Spectator = 2 };

// Which player a key stream belongs to.
enum class NetSide : std::uint8_t { Host = 0, Guest = 1 };

enum class LeaveReason : std::uint8_t {
    Mismatch = 1,   // the programs or pictures differ
    Desync = 2,     // the race states differ
    Refused = 3,    // the race is full, or a spectator the host cannot take
    Malformed = 4,  // the other side sent a message it could not read
    Ended = 5,      // host to spectators: the race ended at this pass
    Quit = 6        // a player to the other after the results: no more races
};

// Guest or spectator to host, first thing after connecting.
struct HelloMessage {
    std::uint16_t protocol = netProtocolVersion;
    NetRole role = NetRole::Guest;
};

// Host to guest or spectator: everything the race depends on besides the keys.
struct SetupMessage {
    std::uint16_t protocol = netProtocolVersion;
    std::string programVersion;
    std::uint32_t seeds[2] = {0, 0};
    // The dialogue's answers. A network race has two players: a player count other than 2 is
    // refused, as are an arrow, speed or weather the dialogue would not take.
    Answers answers;
    // A time trial of this many laps: the two players' cars race alone until one completes
    // them. Any other network race ends at Esc (laps 0).
    bool timeTrial = false;
    std::int16_t laps = 0;
    bool trackPresent = false;  // the named track's file opened on the host
    std::vector<std::uint8_t> trackBytes;
    std::uint64_t dataHash = 0;  // the pictures and the default track
};

// Guest or spectator to host after its own set-up: what it found on its side.
struct ReadyMessage {
    std::string programVersion;
    std::uint64_t dataHash = 0;
};

// Host to guest and spectators: the race begins.
struct StartMessage {};

struct PassKeys {
    std::int64_t pass = 0;
    std::vector<NetKey> keys;  // 1 to maxKeysPerPass
};

// One side's keys: every pass from first to through is settled, those not listed have no key.
// ack: through which pass the sender holds the receiver's keys.
struct KeysMessage {
    NetSide side = NetSide::Host;
    std::int64_t ack = 0;
    std::int64_t first = 1;
    std::int64_t through = 0;
    std::vector<PassKeys> entries;
    // Which race of the two players' session (1, 2, ...): the keys of one that has ended,
    // still on their way, are not taken for the next one's.
    std::uint32_t race = 1;
};

// The race state's hash after a pass.
struct StateMessage {
    std::int64_t pass = 0;
    std::uint64_t hash = 0;
};

struct LeaveMessage {
    LeaveReason reason = LeaveReason::Refused;
    std::int64_t pass = 0;
};

// A player to the other after the results: race again with the same answers (the host's
// set-up brings new seeds). Each side sends it once, asking or agreeing.
struct RematchMessage {
    std::uint32_t race = 2;  // the race asked for
};

// A player's page to the other player: the browser hid it (another tab), so its timers are
// throttled and it cannot keep the pace; or it shows again.
struct HiddenMessage {
    bool hidden = true;
};

using NetMessage = std::variant<HelloMessage, SetupMessage, ReadyMessage, StartMessage, KeysMessage, StateMessage,
                                LeaveMessage, RematchMessage, HiddenMessage>;

std::vector<std::uint8_t> encodeMessage(const NetMessage& message);
// Reads one whole message. A message that is short, long, of an unknown kind or holds a value
// out of range gives false and one line saying what is wrong; message is then unspecified.
bool decodeMessage(const std::uint8_t* data, std::size_t size, NetMessage& message, std::string& error);
