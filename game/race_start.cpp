// SPDX-License-Identifier: GPL-3.0-or-later
// The track and 3, 2, 1 before the first pass.
#include "game/race_start.h"

#include <algorithm>
#include <chrono>

#include "core/edition.h"
#include "core/picture_names.h"
#include "core/world.h"
#include "display/pictures.h"
#include "display/track_overview.h"
#include "platform/backend.h"
#include "platform/console_font.h"
#include "platform/keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window stays live during the count: events are taken this often.
constexpr auto pumpStep = std::chrono::milliseconds(20);
constexpr int overviewShown = raceStartHeight;  // the overview's side in the picture
constexpr int overviewLeft = (raceStartWidth - overviewShown) / 2;
constexpr int numberScale = 8;  // the console font's glyph, each dot 8 x 8 pixels: 64 x 128

struct Canvas {
    std::vector<std::uint8_t> px =
        std::vector<std::uint8_t>(static_cast<std::size_t>(raceStartWidth * raceStartHeight), 0);
    void box(int x, int y, int w, int h, int colour) {
        for (int j = std::max(0, y); j < std::min(raceStartHeight, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(raceStartWidth, x + w); ++i)
                px[static_cast<std::size_t>(j * raceStartWidth + i)] = static_cast<std::uint8_t>(colour);
    }
    // A character of the console font, each dot scale x scale, on a black edge of `edge` pixels.
    void glyph(int x, int y, unsigned char c, int scale, int edge, int colour) {
        const Glyph& g = consoleFont[c];
        for (int pass = 0; pass < 2; ++pass)
            for (int gy = 0; gy < glyphHeight; ++gy)
                for (int gx = 0; gx < glyphWidth; ++gx) {
                    if ((g[static_cast<std::size_t>(gy)] & (0x80 >> gx)) == 0) continue;
                    const int px0 = x + gx * scale, py0 = y + gy * scale;
                    if (pass == 0)
                        box(px0 - edge, py0 - edge, scale + 2 * edge, scale + 2 * edge, 0);
                    else
                        box(px0, py0, scale, scale, colour);
                }
    }
};

// The race's own tile pictures (its weather's), as the overview samples them.
OverviewTiles raceTiles() {
    OverviewTiles tiles;
    for (int code = 0; code < 16; ++code) {
        const std::vector<std::uint8_t>& b = pictures.tileImages[code].bytes;
        if (!tilePictureName(code) || b.size() < 4) continue;
        const int w = b[0] | (b[1] << 8);
        const int h = b[2] | (b[3] << 8);
        const int step = std::max(1, edition->pixelWidth);
        if (w < 40 * step || h < 40 || b.size() < 4 + static_cast<std::size_t>(w * h)) continue;
        std::vector<std::uint8_t>& out = tiles.pixels[code];
        out.resize(40 * 40);
        for (int row = 0; row < 40; ++row)
            for (int column = 0; column < 40; ++column)
                out[static_cast<std::size_t>(row * 40 + column)] =
                    b[4 + static_cast<std::size_t>(row * w + column * step)];
    }
    return tiles;
}

// Takes the keys that came in: true when one of them was Esc.
bool dropTypedKeys() {
    bool escape = false;
    for (int guard = 0; guard < 64; ++guard) {
        backendDeliverKey();
        const std::vector<std::uint8_t> keys = keyboardTakeWaiting();
        if (keys.empty()) break;
        escape = escape || std::find(keys.begin(), keys.end(), std::uint8_t{27}) != keys.end();
    }
    return escape;
}

}  // namespace

std::vector<std::uint8_t> raceStartPicture(const std::vector<std::uint8_t>& overview, int number) {
    Canvas c;
    for (int y = 0; y < overviewShown; ++y)
        for (int x = 0; x < overviewShown; ++x)
            c.px[static_cast<std::size_t>(y * raceStartWidth + overviewLeft + x)] = overview[static_cast<std::size_t>(
                (y * overviewSide / overviewShown) * overviewSide + x * overviewSide / overviewShown)];
    // Each racing car's number beside its cell, white on black. The start cells lie side by
    // side, a few pixels apart here: each car's number goes to its own side of its cell (1 up
    // and left, 2 up and right, 3 down and left, 4 down and right), so none covers another.
    for (int i = 0; i < edition->turnCarCount; ++i) {
        const int k = edition->turnCars[i];
        const Car& car = world.cars[k];
        if (!insideGrid(car.x, car.y)) continue;
        const int cx =
            overviewLeft + ((car.x - 1) * overviewCellPixels + overviewCellPixels / 2) * overviewShown / overviewSide;
        const int cy = ((car.y - 1) * overviewCellPixels + overviewCellPixels / 2) * overviewShown / overviewSide;
        const int boxW = glyphWidth + 2, boxH = glyphHeight + 2;
        const int bx = k % 2 == 1 ? cx - 3 - boxW : cx + 3;
        const int by = k <= 2 ? cy - 3 - boxH : cy + 3;
        c.box(bx, by, boxW, boxH, 0);
        c.glyph(bx + 1, by + 1, static_cast<unsigned char>('0' + k), 1, 0, 15);
        c.box(cx - 2, cy - 2, 5, 5, 0);
        c.box(cx - 1, cy - 1, 3, 3, 15);
    }
    // The number in both bars beside the track, where it hides nothing of it.
    const int numberTop = (raceStartHeight - glyphHeight * numberScale) / 2;
    const int numberInset = (overviewLeft - glyphWidth * numberScale) / 2;
    for (const int left : {numberInset, raceStartWidth - overviewLeft + numberInset})
        c.glyph(left, numberTop, static_cast<unsigned char>('0' + number), numberScale, 3, 14);
    return std::move(c.px);
}

void showRaceStart() {
    if (!backendShowsPictures()) return;
    const std::vector<std::uint8_t> overview = drawTrackOverview(world.track, raceTiles());
    const Clock::time_point start = Clock::now();
    bool escape = false;
    Clock::time_point at = start;
    for (int number = raceStartSeconds; number >= 1 && !escape; --number) {
        const std::vector<std::uint8_t> picture = raceStartPicture(overview, number);
        backendShowPicture(picture.data(), raceStartWidth, raceStartHeight);
        const Clock::time_point until = start + std::chrono::seconds(raceStartSeconds - number + 1);
        while (at < until && !escape && !keyboardQuitRequested()) {
            at = std::min(until, at + pumpStep);
            backendSleepUntil(at);
            backendPumpEvents();
            backendPresent();
            escape = dropTypedKeys();
        }
        if (keyboardQuitRequested()) break;
    }
    backendShowPicture(nullptr, 0, 0);
    if (escape) keyboardPutKey(27);
}
