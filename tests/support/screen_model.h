// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen must show, worked out from the drawing rules and the fixture pictures alone:
// tile and car pixels, arrows, whole views, and comparisons of the surface with such a picture.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/world.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace model {

// A picture of the whole surface, one colour byte a pixel.
struct Image {
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> px;

    std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y * width + x)]; }
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y * width + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < rows; }
    void put(int x, int y, int colour) {
        if (inside(x, y)) at(x, y) = static_cast<std::uint8_t>(colour);
    }
};

inline Image blank(int width, int rows) {
    return Image{width, rows, std::vector<std::uint8_t>(static_cast<std::size_t>(width * rows), 0)};
}
inline Image snapshot() { return Image{screen.width, screen.rows, {screen.pixels.begin(), screen.pixels.end()}}; }

// Colours that change from pixel to pixel, so any picture moved to a wrong place shows.
inline int noiseColour(int x, int y, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h & 15u);
}
inline void fillScreenWithNoise(unsigned seed) {
    for (int y = 0; y < screen.rows; ++y)
        for (int x = 0; x < screen.width; ++x)
            screen.pixels[static_cast<std::size_t>(y * screen.width + x)] =
                static_cast<std::uint8_t>(noiseColour(x, y, seed));
}

// The fixture pictures as the files hold them: a tile is its code's colour with the first
// file column (the first 40 bytes) white; a car is its set's colour with its front white
// five pixels deep. (i, j) is the file's column and row.
inline int tileFilePixel(int code, int i, int) { return i == 0 ? 15 : fixtureTileColour(code); }
inline int carFilePixel(int set, int heading, int i, int j) {
    const bool front =
        (heading == 0 && j < 5) || (heading == 2 && i >= 25) || (heading == 4 && j >= 25) || (heading == 6 && i < 5);
    return front ? 15 : fixtureCarColour(set);
}

// A picture as painted with each file column pixelWidth screen columns wide.
inline void paintTile(Image& img, int code, int x, int y, int pixelWidth) {
    for (int sx = 0; sx < 40 * pixelWidth; ++sx)
        for (int j = 0; j < 40; ++j) img.put(x + sx, y + j, tileFilePixel(code, sx / pixelWidth, j));
}
inline void paintCar(Image& img, int set, int heading, int x, int y, int pixelWidth) {
    for (int sx = 0; sx < 30 * pixelWidth; ++sx)
        for (int j = 0; j < 30; ++j) img.put(x + sx, y + j, carFilePixel(set, heading, sx / pixelWidth, j));
}

// A one-pixel line: for every step along the longer axis, the nearest pixel of the exact line.
// The arrows' slanted barbs run 3 across and 2 down, so no pixel is ever a tie.
inline void paintLine(Image& img, int x1, int y1, int x2, int y2, int colour) {
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int t = 0; t <= n; ++t) {
        const double f = n == 0 ? 0.0 : static_cast<double>(t) / n;
        img.put(x1 + static_cast<int>(std::lround((x2 - x1) * f)), y1 + static_cast<int>(std::lround((y2 - y1) * f)),
                colour);
    }
}

// The heading arrow around (cx, cy): shaft first, then the two lines that meet at the tip.
struct ArrowLines {
    int l[3][4];
};
constexpr ArrowLines arrowOf[8] = {
    {{{0, -5, 0, 5}, {-3, -3, 0, -5}, {3, -3, 0, -5}}}, {{{5, -5, -3, 3}, {2, -5, 5, -5}, {5, -2, 5, -5}}},
    {{{-5, 0, 5, 0}, {3, -3, 5, 0}, {3, 3, 5, 0}}},     {{{-3, -3, 5, 5}, {5, 2, 5, 5}, {2, 5, 5, 5}}},
    {{{0, -5, 0, 5}, {3, 3, 0, 5}, {-3, 3, 0, 5}}},     {{{-5, 5, 3, -3}, {-2, 5, -5, 5}, {-5, 2, -5, 5}}},
    {{{-5, 0, 5, 0}, {-3, 3, -5, 0}, {-3, -3, -5, 0}}}, {{{-5, -5, 3, 3}, {-5, -2, -5, -5}, {-2, -5, -5, -5}}},
};
inline void paintArrow(Image& img, int heading, int cx, int cy) {
    if (heading < 0 || heading > 7) return;
    for (const auto& l : arrowOf[heading].l) paintLine(img, cx + l[0], cy + l[1], cx + l[2], cy + l[3], 14);
}

// The tiles of a view whose car stands on (carX, carY): cellWidth 40 (split screen) or 80
// (wide, doubled), rowsAbove 3 or 2; six rows of 40 pixels from top.
inline void paintView(Image& img, int left, int top, int carX, int carY, int cellWidth, int rowsAbove) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j)
            paintTile(img, world.track.grid[carX - 4 + i][carY - rowsAbove + j], left + cellWidth * i, top + 40 * j,
                      cellWidth / 40);
}

// Compares the surface with the expected picture, pixel by pixel, naming the first differences.
inline ::testing::AssertionResult screenShows(const Image& expected) {
    if (screen.width != expected.width || screen.rows != expected.rows)
        return ::testing::AssertionFailure() << "surface is " << screen.width << " x " << screen.rows << ", expected "
                                             << expected.width << " x " << expected.rows;
    int wrong = 0;
    std::string where;
    for (int y = 0; y < expected.rows; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const int got = screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
            if (got == expected.at(x, y)) continue;
            if (++wrong <= 8)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(got) + " not " +
                         std::to_string(expected.at(x, y)) + ";";
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first at" << where;
}

// Width and height of a captured picture (the surface keeps them in its first four bytes).
inline int capturedWidth(const PictureBuffer& b) { return b.bytes[0] | (b.bytes[1] << 8); }
inline int capturedHeight(const PictureBuffer& b) { return b.bytes[2] | (b.bytes[3] << 8); }

// Tile codes that have a picture, in loading order, and a map that changes from cell to cell
// in both directions (neighbours across, down and diagonally all differ).
constexpr int pictureCodes[11] = {0, 1, 2, 3, 4, 5, 12, 10, 13, 14, 11};
inline void fillPatternedMap() {
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            world.track.grid[x][y] = static_cast<TileCode>(pictureCodes[(x + 3 * y) % 11]);
}
// Keeps the eight neighbours of (x, y) passable, so a view car may move there.
inline void clearAround(int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (world.track.grid[x + dx][y + dy] >= 10)
                world.track.grid[x + dx][y + dy] = static_cast<TileCode>((x + dx + y + dy) % 6);
}

}  // namespace model
