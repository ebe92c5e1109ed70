// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's row-copy kernels: the pixel moves under getImage, putImage and moveImage, with
// AVX2 pieces where the processor has them and plain copies elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies one row of pixels. Tile cells, backdrops and car pictures have rows of 16 to 96 bytes,
// too short for a library call to pay off: those are copied with a few fixed-size moves, the
// last one overlapping the one before (source and destination never overlap each other).
inline void copyRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n >= 32 && n <= 96) {
        std::memcpy(dst, src, 32);
        if (n > 64) std::memcpy(dst + 32, src + 32, 32);
        std::memcpy(dst + n - 32, src + n - 32, 32);
    } else if (n >= 16 && n < 32) {
        // The split edition's car pictures: rows of 30.
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else {
        std::memcpy(dst, src, n);
    }
}

// Copies `rows` rows of n bytes, stepping from row to row by the steps given; no destination
// row overlaps a source row that is still to be read.
void copyRows(std::uint8_t* dst, std::ptrdiff_t dstStep, const std::uint8_t* src, std::ptrdiff_t srcStep, std::size_t n,
              int rows);
// Rows moved within themselves by dst - src bytes (each overlaps its source), `step` apart.
void shiftRows(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t step, std::size_t n, int rows);
// Rows moved onto the rows d away (rowStep is one row up or down the surface, the way the part
// moves), in chains of rows d apart, so each row is written while its lines are still cached.
void moveRowChains(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t rowStep, int d, std::size_t n, int rows);
