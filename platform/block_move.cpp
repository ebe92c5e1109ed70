// SPDX-License-Identifier: GPL-3.0-or-later
// One run of bytes moved onto an overlapping run.
#include "platform/block_move.h"

#include <cstring>

namespace {

// Pieces at least this long are copied whole by the library's block copy; shorter distances
// are left to memmove.
constexpr std::size_t longPiece = 4096;

}  // namespace

void moveBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    // Towards the start the library's memmove copies front to back, as fast as a plain copy.
    // Towards the end it copies back to front, about two thirds as fast here when the distance
    // is many rows; pieces as long as the distance, last piece first, are each a plain copy
    // (nothing a piece is stored over is still to be read) and go as fast as one.
    const auto by = static_cast<std::size_t>(dst > src ? dst - src : 0);
    if (by < longPiece) {
        std::memmove(dst, src, n);
        return;
    }
    std::size_t end = n;
    while (end > 0) {
        const std::size_t k = end < by ? end : by;
        std::memcpy(dst + end - k, src + end - k, k);
        end -= k;
    }
}
