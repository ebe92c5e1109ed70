// SPDX-License-Identifier: GPL-3.0-or-later
// A window on the test's X server read back with xwd, and where its text screen has text.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console_font.h"

// What a shell command writes on its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The window's picture read back with xwd, 0xRRGGBB per pixel.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

inline Capture capture(const std::string& window) {
    const std::string xwd = commandOutput("xwd -silent -id " + window + " 2>/dev/null");
    Capture c;
    const auto word = [&](int i) {
        const auto* b = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    };
    if (xwd.size() < 100) return c;
    const std::uint32_t headerSize = word(0), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const std::uint32_t byteOrder = word(7);
    c.width = static_cast<int>(word(4));
    c.height = static_cast<int>(word(5));
    const std::size_t start = headerSize + colours * 12;
    if (bitsPerPixel != 32 || xwd.size() < start + bytesPerLine * static_cast<std::size_t>(c.height)) return Capture{};
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + start + y * bytesPerLine + 4 * x;
            const std::uint32_t v = byteOrder == 0 ? (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0])
                                                   : (std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
            c.pixels.push_back(v);
        }
    return c;
}

// For each of the text screen's 25 rows, how many cells from the left hold something lit in
// the text's grey (the last lit cell + 1), found in the 4:3 picture centred in the window. The
// game's own cyan lines (the help, the keys line during the dialogue) are not counted.
inline std::vector<int> rowExtents(const Capture& c) {
    std::vector<int> extents(25, 0);
    if (c.width <= 0) return extents;
    const int pw = std::min(c.width, c.height * 4 / 3);
    const int ph = pw * 3 / 4;
    const int x0 = (c.width - pw) / 2;
    const int y0 = (c.height - ph) / 2;
    for (int y = y0; y < y0 + ph; ++y)
        for (int x = x0; x < x0 + pw; ++x) {
            const std::uint32_t v =
                c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)];
            if (((v >> 8) & 0xFF) < 0x60) continue;  // black, or the smooth scale's dark edge
            if ((v >> 16) < 0x40) continue;          // cyan: our help, not the text
            const int row = (y - y0) * 25 / ph;
            const int column = (x - x0) * 80 / pw;
            extents[static_cast<std::size_t>(row)] = std::max(extents[static_cast<std::size_t>(row)], column + 1);
        }
    return extents;
}

// The text screen's 25 rows as text, each cell read as the console font's glyph nearest to
// what is lit there (the text's grey and our cyan lines alike), trailing blanks left out.
inline std::vector<std::string> screenText(const Capture& c) {
    std::vector<std::string> rows(25);
    if (c.width <= 0) return rows;
    const int pw = std::min(c.width, c.height * 4 / 3);
    const int ph = pw * 3 / 4;
    const int x0 = (c.width - pw) / 2;
    const int y0 = (c.height - ph) / 2;
    const auto lit = [&](int x, int y) {
        const int px = x0 + (2 * x + 1) * pw / (2 * 640), py = y0 + (2 * y + 1) * ph / (2 * 400);
        return ((c.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(c.width) +
                          static_cast<std::size_t>(px)] >>
                 8) &
                0xFF) >= 0x60;
    };
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            Glyph seen{};
            for (int y = 0; y < glyphHeight; ++y)
                for (int x = 0; x < glyphWidth; ++x)
                    if (lit(column * glyphWidth + x, row * glyphHeight + y))
                        seen[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
            int best = ' ', bestMiss = 1 << 30;
            for (int ch = 32; ch < 127; ++ch) {
                int miss = 0;
                for (int y = 0; y < glyphHeight; ++y)
                    miss += __builtin_popcount(
                        static_cast<unsigned>(seen[static_cast<std::size_t>(y)] ^
                                              consoleFont[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)]));
                if (miss < bestMiss) {
                    bestMiss = miss;
                    best = ch;
                }
            }
            rows[static_cast<std::size_t>(row)].push_back(static_cast<char>(best));
        }
        std::string& r = rows[static_cast<std::size_t>(row)];
        while (!r.empty() && r.back() == ' ') r.pop_back();
    }
    return rows;
}

// The whole text screen as one string, its rows each ended by a line end.
inline std::string screenTextJoined(const Capture& c) {
    std::string all;
    for (const std::string& r : screenText(c)) all += r + "\n";
    return all;
}
