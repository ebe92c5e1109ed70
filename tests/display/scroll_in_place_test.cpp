// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll moves the part of a view that stays in sight in place. It must leave every pixel
// as the scroll that captures that part, draws the new strips and puts it back leaves: for
// every heading of every view of both programs, on a screen of noise, so a row read after it
// was overwritten or a strip drawn in the wrong order shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/answers.h"
#include "core/cell_moves.h"
#include "core/world.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"
#include "support/screen_model.h"

namespace {

const PictureBuffer& tileAt(int x, int y) {
    const TileCode code = insideGrid(x, y) ? world.track.grid[x][y] : 15;
    return pictures.tileImages[code >= 0 && code <= 15 ? code : 15];
}

// The scroll with two copies: out to the scroll buffer, the strips drawn, back again.
void twoCopyScroll(std::int16_t& x, std::int16_t& y, int heading, const View& v) {
    if (playerMoveRefused(world, x, y, static_cast<std::int16_t>(heading))) return;
    const Step s = headingStep(heading);
    x = wrap16(x + s.dx);
    y = wrap16(y + s.dy);
    const int L = v.left, T = v.top, R = v.right, B = v.bottom, c = v.cellWidth;
    auto top = [&] {
        for (int k = 0; k < viewColumns; ++k) putImage(L + c * k, T, tileAt(x - 4 + k, y - v.rowsAbove));
    };
    auto bottom = [&] {
        for (int k = 0; k < viewColumns; ++k) putImage(L + c * k, B - 39, tileAt(x - 4 + k, y + 2));
    };
    auto left = [&] {
        for (int k = 0; k < viewRows; ++k) putImage(L, T + cellHeight * k, tileAt(x - 4, y - v.rowsAbove + k));
    };
    auto right = [&] {
        for (int k = 0; k < viewRows; ++k)
            putImage(R - (c - 1), T + cellHeight * k, tileAt(x + 3, y - v.rowsAbove + k));
    };
    PictureBuffer& buf = pictures.scrollBuffer;
    switch (heading) {
        case 0: getImage(L, T, R, B - 40, buf), top(), putImage(L, T + 40, buf); break;
        case 1: getImage(L + c, T, R, B - 40, buf), top(), right(), putImage(L, T + 40, buf); break;
        case 2: getImage(L + c, T, R, B, buf), right(), putImage(L, T, buf); break;
        case 3: getImage(L + c, T + 40, R, B, buf), right(), bottom(), putImage(L, T, buf); break;
        case 4: getImage(L, T + 40, R, B, buf), bottom(), putImage(L, T, buf); break;
        case 5: getImage(L, T + 40, R - c, B, buf), left(), bottom(), putImage(L + c, T, buf); break;
        case 6: getImage(L, T, R - c, B, buf), left(), putImage(L + c, T, buf); break;
        case 7: getImage(L, T, R - c, B - 40, buf), left(), top(), putImage(L + c, T + 40, buf); break;
        default: break;
    }
}

class ScrollInPlace : public ::testing::TestWithParam<const Edition*> {
protected:
    TempDir dir;
    void SetUp() override {
        const Edition& ed = *GetParam();
        loadFixturePicturesFor(ed);
        allocatePicture(pictures.scrollBuffer, ed.scrollBufferRect);
        model::fillPatternedMap();
    }
};

// Cars in the middle of the grid and next to each border the player move allows.
constexpr int places[][2] = {{50, 50}, {11, 11}, {89, 89}, {11, 89}, {89, 11}};

TEST_P(ScrollInPlace, LeavesEveryPixelAsTheTwoCopyScrollDoes) {
    const Edition& ed = *GetParam();
    for (int v = 0; v < ed.viewCount; ++v)
        for (const auto& place : places)
            for (int heading = 0; heading < 8; ++heading) {
                SCOPED_TRACE("view " + std::to_string(v) + " at " + std::to_string(place[0]) + "," +
                             std::to_string(place[1]) + ", heading " + std::to_string(heading));
                model::fillPatternedMap();
                model::clearAround(place[0], place[1]);
                const unsigned seed = static_cast<unsigned>(100 * v + 10 * heading + place[0]);
                model::fillScreenWithNoise(seed);
                std::int16_t x1 = static_cast<std::int16_t>(place[0]), y1 = static_cast<std::int16_t>(place[1]);
                twoCopyScroll(x1, y1, heading, ed.views[v]);
                const PixelStore twoCopies = screen.pixels;
                model::fillScreenWithNoise(seed);
                std::int16_t x2 = static_cast<std::int16_t>(place[0]), y2 = static_cast<std::int16_t>(place[1]);
                fixture::moveAndScroll(x2, y2, heading, ed.views[v]);
                EXPECT_EQ(x2, x1);
                EXPECT_EQ(y2, y1);
                EXPECT_TRUE(screen.pixels == twoCopies);
            }
}

// A run of scrolls, each on what the one before left, wanders over the whole map: any pixel
// that differs once stays different, so the screens must agree after every step.
TEST_P(ScrollInPlace, ARunOfScrollsStaysIdentical) {
    const Edition& ed = *GetParam();
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) world.track.grid[x][y] = static_cast<TileCode>((x * 7 + y * 5) % 10);
    model::fillScreenWithNoise(7);
    PixelStore inPlace = screen.pixels;
    PixelStore twoCopies = screen.pixels;
    std::int16_t ax = 50, ay = 50, bx = 50, by = 50;
    unsigned state = 12345;
    for (int step = 0; step < 400; ++step) {
        state = state * 1103515245u + 12345u;
        const int heading = static_cast<int>((state >> 16) % 8);
        const int v = static_cast<int>((state >> 8) % static_cast<unsigned>(ed.viewCount));
        screen.pixels = twoCopies;
        twoCopyScroll(ax, ay, heading, ed.views[v]);
        twoCopies = screen.pixels;
        screen.pixels = inPlace;
        fixture::moveAndScroll(bx, by, heading, ed.views[v]);
        inPlace = screen.pixels;
        ASSERT_EQ(bx, ax);
        ASSERT_EQ(by, ay);
        ASSERT_TRUE(inPlace == twoCopies) << "step " << step << ", heading " << heading;
    }
}

// Tile pictures narrower than their cells leave part of the new column as it was: the move
// must not leave anything else there.
TEST_P(ScrollInPlace, NarrowTilePicturesLeaveTheRestOfTheNewColumnAsItWas) {
    const Edition& ed = *GetParam();
    const int narrower = ed.views[0].cellWidth - 2;
    for (PictureBuffer& p : pictures.tileImages)
        if (p.bytes.size() >= 4) {
            p.bytes[0] = static_cast<std::uint8_t>(narrower & 0xFF);
            p.bytes[1] = static_cast<std::uint8_t>(narrower >> 8);
        }
    for (int heading = 0; heading < 8; ++heading) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        model::fillPatternedMap();
        model::clearAround(50, 50);
        model::fillScreenWithNoise(static_cast<unsigned>(heading));
        std::int16_t x1 = 50, y1 = 50;
        twoCopyScroll(x1, y1, heading, ed.views[0]);
        const PixelStore twoCopies = screen.pixels;
        model::fillScreenWithNoise(static_cast<unsigned>(heading));
        std::int16_t x2 = 50, y2 = 50;
        fixture::moveAndScroll(x2, y2, heading, ed.views[0]);
        EXPECT_TRUE(screen.pixels == twoCopies);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ScrollInPlace, ::testing::Values(&splitEdition, &wideEdition),
                         [](const ::testing::TestParamInfo<const Edition*>& info) {
                             return std::string(info.param->programName);
                         });

}  // namespace
