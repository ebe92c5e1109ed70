// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the network message decoder: whatever a peer sends is refused with a reason or read
// into values within their ranges, and a message read is written back to bytes that read the
// same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "net/messages.h"

namespace {

void checkRanges(const NetMessage& m) {
    if (const auto* k = std::get_if<KeysMessage>(&m)) {
        if (k->first < 1 || k->first > k->through + 1 || k->through > maxNetPass || k->ack > maxNetPass)
            fuzzFault("a key message's passes are out of range");
        if (k->entries.size() > maxKeyEntries) fuzzFault("too many key entries");
        if (k->race == 0) fuzzFault("a key message of race 0");
        std::int64_t last = k->first - 1;
        for (const PassKeys& e : k->entries) {
            if (e.pass <= last || e.pass > k->through) fuzzFault("a key pass is out of order");
            if (e.keys.empty() || e.keys.size() > static_cast<std::size_t>(maxKeysPerPass))
                fuzzFault("a key count is out of range");
            for (NetKey key : e.keys)
                if (key != NetKey::Left && key != NetKey::Right && key != NetKey::Esc)
                    fuzzFault("a key code is unknown");
            last = e.pass;
        }
    }
    if (const auto* r = std::get_if<RematchMessage>(&m); r && r->race < 2) fuzzFault("a rematch of race 0 or 1");
    if (const auto* s = std::get_if<SetupMessage>(&m)) {
        // A set-up of another protocol version is read no further than its version, so that
        // the two sides can name the mismatch; its other fields keep their defaults.
        if (s->protocol != netProtocolVersion) return;
        const Answers& a = s->answers;
        if (a.playerCount != 2 || a.speed < 0 || a.trackName.size() > maxNetText ||
            !weatherAccepted(static_cast<unsigned char>(a.weather)))
            fuzzFault("an answer is out of range");
        if (s->trackBytes.size() > maxNetTrackBytes) fuzzFault("a track is too long");
        if (!s->trackPresent && !s->trackBytes.empty()) fuzzFault("an absent track has bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NetMessage m;
    std::string error;
    if (!decodeMessage(data, size, m, error)) {
        if (error.empty()) fuzzFault("a refusal without a reason");
        return 0;
    }
    checkRanges(m);
    const std::vector<std::uint8_t> bytes = encodeMessage(m);
    NetMessage again;
    if (!decodeMessage(bytes.data(), bytes.size(), again, error)) fuzzFault("a written message is refused");
    if (encodeMessage(again) != bytes) fuzzFault("a written message reads back differently");
    return 0;
}
