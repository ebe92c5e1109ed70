// SPDX-License-Identifier: GPL-3.0-or-later
// The overview picture of a track.
#include "display/track_overview.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/picture_names.h"

namespace {

constexpr int cellPixels = overviewCellPixels;
constexpr int side = overviewSide;
constexpr int tileSide = 40;

// Digits 3 wide and 5 high, one row a byte of three bits.
constexpr std::uint8_t digitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

struct Sheet {
    std::vector<std::uint8_t> px = std::vector<std::uint8_t>(static_cast<std::size_t>(side * side), 0);
    void set(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < side && y < side)
            px[static_cast<std::size_t>(y * side + x)] = static_cast<std::uint8_t>(c);
    }
    void line(int x0, int y0, int x1, int y1, int c) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            set(x, y, c);
            set(x + 1, y, c);
        }
    }
    void number(int x, int y, int value) {
        const std::string text = std::to_string(value);
        // A black box behind the digits keeps them readable on any tile.
        for (int dy = -1; dy <= 5; ++dy)
            for (int dx = -1; dx < static_cast<int>(text.size()) * 4; ++dx) set(x + dx, y + dy, 0);
        for (std::size_t i = 0; i < text.size(); ++i)
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (digitRows[text[i] - '0'][r] & (4 >> b)) set(x + static_cast<int>(i) * 4 + b, y + r, 15);
    }
};

// Colours for codes without a readable picture: road grey, grass green, and so on.
constexpr std::uint8_t flatColour[16] = {8, 2, 14, 6, 3, 7, 5, 5, 5, 5, 10, 1, 0, 2, 10, 5};

}  // namespace

std::vector<std::uint8_t> drawTrackOverview(const Track& t, const OverviewTiles& tiles) {
    bool have[16] = {};
    for (int c = 0; c < 16; ++c) have[c] = tiles.pixels[c].size() >= static_cast<std::size_t>(tileSide * tileSide);
    const auto tileAt = [&](int code, int column, int row) {
        return tiles.pixels[code][static_cast<std::size_t>(row * tileSide + column)];
    };
    Sheet s;
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) {
            const int code = t.grid[x][y];
            for (int i = 0; i < cellPixels; ++i)
                for (int j = 0; j < cellPixels; ++j) {
                    int colour = 13;  // a code without a picture shows magenta
                    if (code >= 0 && code < 16) {
                        colour = have[code] ? tileAt(code, i * 5 + 2, j * 5 + 2) : flatColour[code];
                        // Trees keep their dark outlines, so woods do not look like grass.
                        if (have[code] && (code == 10 || code == 13 || code == 14))
                            for (int a = 0; a < 5; ++a)
                                for (int b = 0; b < 5; ++b)
                                    if (tileAt(code, i * 5 + a, j * 5 + b) == 0) colour = 0;
                        if (!tilePictureName(code)) colour = 13;
                    }
                    s.set((x - 1) * cellPixels + i, (y - 1) * cellPixels + j, colour);
                }
        }
    auto cellLeft = [](int x) { return (x - 1) * cellPixels; };
    // Checkpoints: yellow squares with a black edge.
    for (int k = 1; k <= 8; ++k) {
        const Cell& c = t.checkpoints[k];
        if (!insideGrid(c.x, c.y)) continue;
        for (int i = 0; i < cellPixels; ++i)
            for (int j = 0; j < cellPixels; ++j)
                s.set(cellLeft(c.x) + i, cellLeft(c.y) + j,
                      i == 0 || j == 0 || i == cellPixels - 1 || j == cellPixels - 1 ? 0 : 14);
    }
    // Start cells: chequered black and white, with a white arrow stub for the heading.
    for (int k = 1; k <= 4; ++k) {
        const Place& c = t.startCells[k];
        if (!insideGrid(c.x, c.y)) continue;
        for (int i = 0; i < cellPixels; ++i)
            for (int j = 0; j < cellPixels; ++j)
                s.set(cellLeft(c.x) + i, cellLeft(c.y) + j, ((i / 2) + (j / 2)) % 2 ? 0 : 15);
    }
    // The route: light magenta lines between waypoint centres, back to the first one.
    const int count = routeLength(t);
    auto centre = [&](int k, int& px, int& py) {
        const Cell& w = t.waypoints[k];
        px = cellLeft(w.x) + cellPixels / 2;
        py = cellLeft(w.y) + cellPixels / 2;
        return insideGrid(w.x, w.y);
    };
    for (int k = 1; k <= count; ++k) {
        int x0, y0, x1, y1;
        const int next = k == count ? 1 : k + 1;
        if (centre(k, x0, y0) && centre(next, x1, y1)) s.line(x0, y0, x1, y1, 13);
    }
    for (int k = 1; k <= count; ++k) {
        int x0, y0;
        if (!centre(k, x0, y0)) continue;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) s.set(x0 + dx, y0 + dy, std::abs(dx) == 2 || std::abs(dy) == 2 ? 0 : 12);
        s.number(x0 + 4, y0 + 3, k);
    }
    return std::move(s.px);
}
