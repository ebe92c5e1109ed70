// SPDX-License-Identifier: GPL-3.0-or-later
// A spectator of a network race: it follows both players' key streams as the host sends
// them, a little behind, and after the results waits for the players' next race.
#include <algorithm>
#include <cstdint>
#include <variant>

#include "net/session_state.h"
#include "platform/window_console.h"

namespace netsession {

void fromHostToSpectator(const NetMessage& message) {
    if (const auto* k = std::get_if<KeysMessage>(&message)) {
        if (!appendKeys(s.race.watched[static_cast<int>(k->side)], *k))
            endRace("the host's key stream has a gap; the race ends");
    } else if (const auto* l = std::get_if<LeaveMessage>(&message); l && l->reason == LeaveReason::Ended) {
        s.race.hostEnded = std::max<std::int64_t>(l->pass, 1);
    } else {
        fromPlayer(message);
    }
}

std::int64_t watchedThrough() { return std::min(s.race.watched[0].through, s.race.watched[1].through); }

// A spectator's results wait for the players: the set-up of their next race, which the host
// sends when they have agreed, starts it here too; the host gone (the players ended the game)
// or Esc here ends the view.
bool watchAgain() {
    if (s.peer < 0) return false;
    s.race.choosing = true;
    std::uint8_t key = 0;
    do {
        key = windowConsoleAskKey("Waiting for the players' next race   Esc: end");
    } while (key != 27 && !s.race.choiceGiven);
    s.race.choosing = false;
    if (key == 27 || !s.race.nextSetUp || s.peer < 0) return false;
    startAgain();
    return true;
}

}  // namespace netsession
