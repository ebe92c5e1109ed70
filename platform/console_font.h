// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen's font: 8 x 16 glyphs for the 256 character bytes, converted at build time
// from a console font of the system (consolefont).
#pragma once
#include <array>
#include <cstdint>

constexpr int glyphWidth = 8;
constexpr int glyphHeight = 16;

// One byte a row, top row first; the high bit is the leftmost pixel.
using Glyph = std::array<std::uint8_t, glyphHeight>;

extern const std::array<Glyph, 256> consoleFont;
