// SPDX-License-Identifier: GPL-3.0-or-later
// What a WebSocket link holds for one peer, natively (transport_ws.cpp) and in the page
// (transport_web.cpp) alike: a peer that floods or never reads costs no more than this.
#pragma once
#include <cstddef>

#include "net/messages.h"

// The largest message a peer may send: the set-up with a whole track and room to spare.
constexpr std::size_t maxLinkMessageBytes = maxNetTrackBytes + 4096;
// What a peer may have waiting to be read before this side stops reading its socket, and
// waiting to be sent before it counts as a peer that never reads.
constexpr std::size_t maxLinkIncomingBytes = 256 * 1024;
constexpr std::size_t maxLinkOutgoingBytes = 1024 * 1024;
