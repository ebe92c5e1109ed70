// SPDX-License-Identifier: GPL-3.0-or-later
// The wide view: 8 x 6 cells of 80 x 40 pixels around car 1, its sixth row in the hidden strip
// below the 200 screen lines, and its scroll, which moves lines 0 to 199 only.
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "core/world.h"
#include "display/pictures.h"
#include "display/views.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"
#include "support/screen_model.h"

namespace {

using model::Image;

class WideView : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(wideEdition);
        writeFixtureTiles('s');
        writeFixtureCars();
        answers.weather = 's';
        initGraph();
        allocateTileBuffers();
        loadPictures();
        setGraphMode(0);
        allocatePicture(pictures.scrollBuffer, wideEdition.scrollBufferRect);
        model::fillPatternedMap();
    }
    const View& view() const { return wideEdition.views[0]; }
};

TEST_F(WideView, DrawViewShowsRowsYMinus2ToYPlus3TheLastInTheHiddenStrip) {
    model::fillScreenWithNoise(1);
    drawView(50, 50, view());
    Image expected = model::blank(640, 240);
    model::paintView(expected, 0, 0, 50, 50, 80, 2);
    EXPECT_TRUE(model::screenShows(expected));
    // Car 1's cell: 320..399 across, 80..119 down, its white stripe two pixels wide.
    EXPECT_EQ(getPixel(320, 80), 15);
    EXPECT_EQ(getPixel(321, 119), 15);
    EXPECT_EQ(getPixel(322, 80), fixtureTileColour(world.track.grid[50][50]));
    // Grid row 53 lies in the strip.
    EXPECT_EQ(getPixel(2, 239), fixtureTileColour(world.track.grid[46][53]));
}

TEST_F(WideView, CodeWithoutPictureShowsTheWideNoTilePicture) {
    world.track.grid[50][50] = 7;
    drawView(50, 50, view());
    EXPECT_EQ(getPixel(320, 80), 13);
    EXPECT_EQ(getPixel(399, 119), 13);
    EXPECT_EQ(getPixel(400, 80), 15);  // the next cell's stripe: the picture is 80 wide
}

struct Scroll {
    int heading;
    int dx, dy;
    int captureWidth, captureHeight;
    bool top, bottom, left, right;
};
constexpr Scroll scrolls[8] = {
    {0, 0, -1, 640, 160, true, false, false, false}, {1, 1, -1, 560, 160, true, false, false, true},
    {2, 1, 0, 560, 200, false, false, false, true},  {3, 1, 1, 560, 160, false, true, false, true},
    {4, 0, 1, 640, 160, false, true, false, false},  {5, -1, 1, 560, 160, false, true, true, false},
    {6, -1, 0, 560, 200, false, false, true, false}, {7, -1, -1, 560, 160, true, false, true, false},
};

// After a move to (x, y), on the screen lines: the new strips show their tiles (the top row
// grid row y - 2, the bottom row y + 2), everything else what stood one cell further along
// the motion before. In the hidden strip only the sixth cell of a new column is drawn.
Image afterScroll(const Image& before, const Scroll& s, int x, int y) {
    Image img = before;
    for (int py = 0; py < 240; ++py)
        for (int px = 0; px < 640; ++px) {
            const int i = px / 80, j = py / 40;
            const bool fresh = (s.top && j == 0) || (s.bottom && j == 4) || (s.left && i == 0) || (s.right && i == 7);
            const int tile = model::tileFilePixel(world.track.grid[x - 4 + i][y - 2 + j], (px % 80) / 2, py % 40);
            if (py >= 200)
                img.at(px, py) =
                    (s.left && i == 0) || (s.right && i == 7) ? static_cast<std::uint8_t>(tile) : before.at(px, py);
            else if (fresh)
                img.at(px, py) = static_cast<std::uint8_t>(tile);
            else
                img.at(px, py) = before.at(px + 80 * s.dx, py + 40 * s.dy);
        }
    return img;
}

TEST_F(WideView, EveryHeadingScrollsTheScreenLinesOnly) {
    for (const Scroll& s : scrolls) {
        SCOPED_TRACE("heading " + std::to_string(s.heading));
        Car& car = world.cars[1];
        car.x = 50;
        car.y = 50;
        model::clearAround(50, 50);
        model::fillScreenWithNoise(static_cast<unsigned>(30 + s.heading));
        const Image before = model::snapshot();
        fixture::moveAndScroll(car.x, car.y, s.heading, view());
        ASSERT_EQ(car.x, 50 + s.dx);
        ASSERT_EQ(car.y, 50 + s.dy);
        EXPECT_TRUE(model::screenShows(afterScroll(before, s, car.x, car.y)));
        const ScrollMove m = scrollMove(s.heading, view());
        EXPECT_EQ(m.x2 - m.x1 + 1, s.captureWidth);
        EXPECT_EQ(m.y2 - m.y1 + 1, s.captureHeight);
    }
}

TEST_F(WideView, RefusedMoveChangesNothing) {
    Car& car = world.cars[1];
    car.x = 50;
    car.y = 11;
    model::clearAround(50, 11);
    world.track.grid[51][12] = 13;
    world.cars[3].x = 49;
    world.cars[3].y = 11;
    model::fillScreenWithNoise(4);
    const Image before = model::snapshot();
    for (int heading : {8, 3, 6}) {
        SCOPED_TRACE(heading);
        fixture::moveAndScroll(car.x, car.y, heading, view());
        EXPECT_EQ(car.x, 50);
        EXPECT_EQ(car.y, 11);
        EXPECT_TRUE(model::screenShows(before));
    }
    fixture::moveAndScroll(car.x, car.y, 0, view());  // y 11 may still go north
    EXPECT_EQ(car.y, 10);
    const Image atTen = model::snapshot();
    fixture::moveAndScroll(car.x, car.y, 0, view());
    EXPECT_EQ(car.y, 10);
    EXPECT_TRUE(model::screenShows(atTen));
}

}  // namespace
