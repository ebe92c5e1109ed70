// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the network race: the session a program holds from connecting to its end, the record
// of one race that racing again replaces whole, and the procedures the host's, the guest's,
// the spectator's and the shared parts call across. Only net/session*.cpp include it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/race_loop.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/session.h"
#include "net/transport.h"
#include "platform/backend.h"
#include "platform/pace.h"

#ifndef DUORACE_VERSION
#define DUORACE_VERSION "1.0.0"
#endif

struct GivenAnswers;

namespace netsession {

using Clock = std::chrono::steady_clock;

constexpr auto connectTimeoutMs = 10000;
constexpr std::int64_t hashEvery = 32;
constexpr int maxSpectators = 8;

enum class Role { Host, Guest, Spectator };

struct Spectator {
    int peer = -1;
    bool ready = false;
    std::int64_t sent[2] = {0, 0};    // through which pass each stream went out
    Clock::time_point behindSince{};  // since when its backlog is past the mark (none: not)
};

// Everything of one race on the connection.
struct RaceLink {
    // Which race this is on the connection: the key messages of the one before are told apart.
    std::uint32_t number = 1;
    Lockstep ls;
    bool setUp = false;  // the host: its set-up is done; the others: the host's is in (setup holds it)
    bool started = false;
    std::vector<Spectator> spectators;            // the host's, fed this race
    KeyLog watched[2];                            // a spectator's copies of both players' streams
    std::int64_t hostEnded = 0;                   // a spectator: the pass at which the host's race ended
    std::deque<std::vector<std::uint8_t>> queue;  // agreed keys not yet delivered, one a pass
    // Local keys that reached the buffer while a pass waited for the other side's keys (a
    // window closed then puts its Esc there): they are the next pass's own keys.
    std::vector<std::uint8_t> held;
    bool pendingZero = false;  // a local extended key cut after its 0
    std::map<std::int64_t, std::uint64_t> ownHashes, peerHashes;
    bool ending = false;    // the race ends at the next pass (desync, lost peer, bad message)
    bool over = false;      // the race has ended: the other side may leave
    bool peerGone = false;  // the other side left during the race
    double msPerPass = paceMsPerPass + 4 * paceMsPerTurn;
    std::int64_t delay = 1;
    // After the results (the window's console): what the other player said, and whether the
    // results' wait for a key is on.
    bool rematchAsked = false;  // the other player asked for or agreed to race number + 1
    bool peerQuit = false;      // the other player ended the game after the results
    bool choosing = false;
    bool choiceGiven = false;
    bool nextSetUp = false;  // the guest, a spectator: the host's set-up of the next race is in
};

// What lasts from connecting to the end: the options, the peers, the link's state and the
// race being run.
struct Session {
    NetOptions opt;
    Role role = Role::Host;
    Backend inner{};
    PassHooks passes{};              // the race's own, which these wrap
    int peer = -1;                   // the other player; a spectator's host
    Clock::time_point readyBy{};     // the host: when its guest's seat goes to the next one
    std::vector<int> waitingGuests;  // the host: said hello while the seat was taken
    Clock::time_point lastHeard{};
    // The host's set-up of the race: built by the host for each race; what a guest or
    // spectator was sent last (the next race's may come before this one has ended).
    SetupMessage setup;
    std::vector<int> waitingSpectators;  // the host: for its next set-up, or said hello before it
    // Peers told why they are refused: they part themselves, or are dropped a second later
    // (a parting at once could overtake the message on a link that reorders).
    std::vector<std::pair<int, Clock::time_point>> refused;
    bool failed = false;  // exit code 5 at the end
    std::string failure;  // why, for the text screen after the results
    Clock::time_point lastKeys{}, lastSpectators{}, lastFrame{};
    // The host's pump during its dialogue.
    std::thread pump;
    std::atomic<bool> pumping{false};
    std::vector<TransportEvent> pumped;
    // The host: where it waits (its port and addresses, or its room's code), for its text
    // screen while it waits for a player.
    std::string hostNote;
    bool shownInstead = false;  // a picture of ours is shown in place of the race's screen
    std::string standing;       // the race's standing as the race gave it last
    bool ownHidden = false;     // this page is hidden, and the other player was told
    bool peerHidden = false;    // the other player's page is hidden
    Clock::time_point hiddenSince{};
    RaceLink race;
};

extern Session s;

// ---- the shared link (session_link.cpp)

const char* sideName();
void send(int peer, const NetMessage& m, bool reliable);
// A fault before the race or one both sides see: the message, exit code 5, now.
[[noreturn]] void failNow(const std::string& message);
// A fault before the race that was reported when it was found.
[[noreturn]] void quitBeforeRace();
// The race ends at the next pass on this side, with a message now and exit code 5 at the end.
void endRace(const std::string& message);
// The other side's program version and start hash against this side's.
bool matches(const std::string& version, std::uint64_t theirs, std::uint64_t ours, std::string& why);
// Takes every event waiting, waiting at most waitMs for the first.
void service(int waitMs);
// One event of the link: a peer gone, or a message told apart by who sent it.
void handle(const TransportEvent& e);
// Keeps the window alive while waiting: its events, its picture, its close button.
void keepWindow();
// A wait before the race ends on Esc typed into the window or on its close button; the other
// keys typed meanwhile mean nothing to the race and are dropped.
bool endTyped();
// The text screen with these lines of ours under it, shown in place of the race's screen
// while the program waits (only where the console is in the window); false when not shown.
bool showTextInstead(const std::string& lines, const std::string& keysLine);
// The race's screen again, in place of what showTextInstead showed.
void showRaceAgain();
// The window's standing (its title; in full screen beside the picture) says whether the other
// player's page is hidden, and the race waits for it.
void showPeerHidden(bool hidden);
// A message of the other player's (a spectator's host's, for what the players share).
void fromPlayer(const NetMessage& message);
// The backend's own, wrapped: the link is serviced while the window waits.
void pumpEvents();
bool waitEvents(int ms);
void showStanding(const std::string& text);
void modeChanged();
std::string relayName();

// ---- the passes (session_passes.cpp)

PassHooks wrapPasses(const PassHooks& race);
void sendKeys(bool now);
void compareHashes();

// ---- the host (session_host.cpp, session_host_seats.cpp)

// Listens, or opens a room on the relay, and pumps the link through the dialogue.
void openHost(bool replaying, GivenAnswers& given);
// The first pass: the set-up built and sent, until the guest is ready.
void hostHandshake();
// The named track's bytes as this side's set-up would take them: "" when they make a track,
// else what is wrong with them.
std::string trackFault(const std::vector<std::uint8_t>& bytes);
// A message of a peer that is not the host's player: a new guest or a spectator.
void fromOther(int peer, const NetMessage& message);
// The seat's guest says it is ready: the race starts, or ends for a mismatch.
void guestReady(const ReadyMessage& ready);
// Tells a peer once why it is refused; dropRefused parts from it a second later.
void refuse(int peer, LeaveReason why);
void dropRefused();
// A spectator gets the set-up, or is refused when it is one too many or keys it needs are gone.
void welcomeSpectator(int peer);
void dropSpectator(int peer);
// Every ready spectator gets the keys both players have settled (every 20 ms, or now).
void feedSpectators(bool now);
// The seat's guest gets the set-up and a deadline to say it is ready.
void offerSetup();
// A guest waiting takes the seat left free before the race.
void seatNextGuest();
// A guest that is not ready in time loses its seat to the next one waiting.
void checkReady();

// ---- a guest or spectator joining (session_guest.cpp)

// Connects (directly or through the relay), says hello and takes the host's set-up.
void joinHost(GivenAnswers& given);
// Racing again on the same connection: waits for the host's next set-up and takes it.
void awaitNextSetup(GivenAnswers& given);
// The first pass: ready, until the host starts the race.
void guestHandshake();
// The host's set-up came.
void setupCame(const SetupMessage& m);

// ---- a spectator (session_watcher.cpp)

// A message of the host's to its spectator.
void fromHostToSpectator(const NetMessage& message);
// Through which pass a spectator holds both players' keys.
std::int64_t watchedThrough();
// The results wait for the players' next race: true when it is on.
bool watchAgain();

// ---- the race's end (session.cpp)

// Everything of one race, for the next on the same connection.
void startAgain();

}  // namespace netsession
