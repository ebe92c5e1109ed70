// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the relay's message decoder, which reads what any stranger sends the relay: a
// message read is written back to bytes that read the same again, and a code read from one
// is a code or nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/relay_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RelayMessage m;
    if (!decodeRelay(data, size, m)) return 0;
    if (!isRelayMessage(data, size)) fuzzFault("a message read that is not the relay's");
    const std::vector<std::uint8_t> bytes = encodeRelay(m);
    RelayMessage again;
    if (!decodeRelay(bytes.data(), bytes.size(), again)) fuzzFault("a written message is refused");
    if (encodeRelay(again) != bytes) fuzzFault("a written message reads back differently");
    const std::string code = normalRoomCode(m.code);
    if (!code.empty() && normalRoomCode(code) != code) fuzzFault("a code that is not its own form");
    return 0;
}
