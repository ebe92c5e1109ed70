// SPDX-License-Identifier: GPL-3.0-or-later
// Moving one run of bytes onto an overlapping run, for surface rows that follow one another
// in memory (a part of the screen as wide as the screen).
#pragma once
#include <cstddef>
#include <cstdint>

// Leaves dst[0, n) as src[0, n) was, as memmove does. Called by the surface's moves of whole
// rows; changes no byte outside dst[0, n).
void moveBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
