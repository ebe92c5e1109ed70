// SPDX-License-Identifier: GPL-3.0-or-later
// Key logs and the messages that carry them.
#include "net/lockstep.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the settled keys of both sides and moves them between logs and messages. settle extends a
// side's own log, nextKeysMessage copies what the peer has not acknowledged, and acceptKeys takes
// in the peer's answer. Every lookup is a binary search, so entries must stay in increasing pass
// order.
std::vector<PassKeys>::const_iterator firstFrom(const KeyLog& log, std::int64_t pass) {
    return std::lower_bound(log.entries.begin(), log.entries.end(), pass,
                            [](const PassKeys& e, std::int64_t p) { return e.pass < p; });
}

}  // namespace

const std::vector<NetKey>& keysAt(const KeyLog& log, std::int64_t pass) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<NetKey> none;
    const auto it = firstFrom(log, pass);
    return it != log.entries.end() && it->pass == pass ? it->keys : none;
}

void settle(KeyLog& log, std::int64_t through, const std::vector<NetKey>& keys) {
    if (through <= log.through) return;
    if (!keys.empty()) {
        // With through at 5, settling through 8 stores the keys at pass 6 and leaves 7 and 8
        // without any.
        PassKeys e{log.through + 1, keys};
        if (e.keys.size() > static_cast<std::size_t>(maxKeysPerPass)) e.keys.resize(maxKeysPerPass);
        log.entries.push_back(std::move(e));
    }
    log.through = through;
}

KeysMessage keysFrom(const KeyLog& log, NetSide side, std::int64_t first) {
    KeysMessage m;
    m.side = side;
    m.first = first;
    m.through = std::max(log.through, first - 1);
    for (auto it = firstFrom(log, m.first); it != log.entries.end(); ++it) {
        // If the first entry that does not fit is for pass 300, through becomes 299, so the
        // receiver does not take pass 300 as keyless.
        if (m.entries.size() == maxKeyEntries) {
            // The passes from this entry on follow in a later message.
            m.through = it->pass - 1;
            break;
        }
        m.entries.push_back(*it);
    }
    return m;
}

KeysMessage nextKeysMessage(const Lockstep& ls) {
    KeysMessage m = keysFrom(ls.own, ls.ownSide, ls.peerAck + 1);
    m.ack = ls.peer.through;
    return m;
}

bool appendKeys(KeyLog& log, const KeysMessage& m) {
    if (m.first > log.through + 1) return false;
    for (const PassKeys& e : m.entries)
        if (e.pass > log.through) log.entries.push_back(e);
    log.through = std::max(log.through, m.through);
    return true;
}

bool acceptKeys(Lockstep& ls, const KeysMessage& m) {
    // Both tests come before any change, so a refused message leaves the state as it was.
    if (m.ack > ls.own.through || m.through > ls.own.through + maxPeerLead) return false;
    ls.peerAck = std::max(ls.peerAck, m.ack);
    // After a gap the peer log stays put, and our next acknowledgement makes the peer send from
    // there again.
    appendKeys(ls.peer, m);
    return true;
}

void forgetKeys(KeyLog& log, std::int64_t through) {
    if (through <= log.forgotten) return;
    log.entries.erase(log.entries.begin(), firstFrom(log, through + 1));
    log.forgotten = through;
}

std::int64_t delayInPasses(int delayMs, double msPerPass) {
    if (delayMs <= 0) return 1;
    // The floor of 1 avoids a division by zero; 100 ms at 30 ms a pass rounds up to 4 passes.
    const double per = std::max(msPerPass, 1.0);
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(delayMs / per)), 1, maxDelayPasses);
}
