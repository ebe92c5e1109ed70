// SPDX-License-Identifier: GPL-3.0-or-later
// The two split-screen views: the whole drawing at the set-up and the one-cell scroll of each
// heading, checked pixel by pixel against the map and the fixture tiles.
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "core/world.h"
#include "display/pictures.h"
#include "display/views.h"
#include "editions/split.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"
#include "support/screen_model.h"

namespace {

using model::Image;

class SplitViews : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(splitEdition);
        writeFixtureTiles('s');
        writeFixtureCars();
        answers.weather = 's';
        initGraph();
        allocateTileBuffers();
        loadPictures();
        allocatePicture(pictures.scrollBuffer, splitEdition.scrollBufferRect);
        model::fillPatternedMap();
    }
    const View& view(int v) const { return splitEdition.views[v]; }
};

TEST_F(SplitViews, DrawViewShowsColumnsXMinus4ToXPlus3AndRowsYMinus3ToYPlus2) {
    model::fillScreenWithNoise(1);
    Image expected = model::snapshot();
    drawView(50, 50, view(0));
    model::paintView(expected, 0, 0, 50, 50, 40, 3);
    EXPECT_TRUE(model::screenShows(expected));
    drawView(23, 71, view(1));
    model::paintView(expected, 320, 0, 23, 71, 40, 3);
    EXPECT_TRUE(model::screenShows(expected));
    // Screen column 319 is the left view's last cell column, 320 the right view's first (a white
    // stripe); the cell of the view car is at 160..199 across, 120..159 down.
    EXPECT_EQ(getPixel(320, 0), 15);
    EXPECT_EQ(getPixel(319, 0), fixtureTileColour(world.track.grid[53][47]));
    EXPECT_EQ(getPixel(160, 120), 15);
    EXPECT_EQ(getPixel(161, 159), fixtureTileColour(world.track.grid[50][50]));
}

// One scroll per heading, as a table: how far the car moves, the size of the part that stays
// in sight, and the strips of cells that come into sight.
struct Scroll {
    int heading;
    int dx, dy;
    int captureWidth, captureHeight;
    bool top, bottom, left, right;
};
constexpr Scroll scrolls[8] = {
    {0, 0, -1, 320, 200, true, false, false, false}, {1, 1, -1, 280, 200, true, false, false, true},
    {2, 1, 0, 280, 240, false, false, false, true},  {3, 1, 1, 280, 200, false, true, false, true},
    {4, 0, 1, 320, 200, false, true, false, false},  {5, -1, 1, 280, 200, false, true, true, false},
    {6, -1, 0, 280, 240, false, false, true, false}, {7, -1, -1, 280, 200, true, false, true, false},
};

// After a move to (x, y): the cells of the new strips show their tiles; everything else in
// the view shows what stood one cell further along the motion before; nothing outside the
// view changes (the other view, the car pictures below).
Image afterScroll(const Image& before, const Scroll& s, int L, int T, int x, int y) {
    Image img = before;
    for (int py = T; py < T + 240; ++py)
        for (int px = L; px < L + 320; ++px) {
            const int i = (px - L) / 40, j = (py - T) / 40;
            const bool fresh = (s.top && j == 0) || (s.bottom && j == 5) || (s.left && i == 0) || (s.right && i == 7);
            if (fresh)
                img.at(px, py) = static_cast<std::uint8_t>(
                    model::tileFilePixel(world.track.grid[x - 4 + i][y - 3 + j], (px - L) % 40, (py - T) % 40));
            else
                img.at(px, py) = before.at(px + 40 * s.dx, py + 40 * s.dy);
        }
    return img;
}

TEST_F(SplitViews, EveryHeadingScrollsItsViewAlone) {
    for (int v = 0; v < 2; ++v) {
        for (const Scroll& s : scrolls) {
            SCOPED_TRACE((v == 0 ? std::string("left view, heading ") : std::string("right view, heading ")) +
                         std::to_string(s.heading));
            Car& car = world.cars[view(v).viewCar];
            car.x = 50;
            car.y = 50;
            model::clearAround(50, 50);
            model::fillScreenWithNoise(static_cast<unsigned>(10 + s.heading));
            const Image before = model::snapshot();
            fixture::moveAndScroll(car.x, car.y, s.heading, view(v));
            ASSERT_EQ(car.x, 50 + s.dx);
            ASSERT_EQ(car.y, 50 + s.dy);
            EXPECT_TRUE(model::screenShows(afterScroll(before, s, view(v).left, 0, car.x, car.y)));
            const ScrollMove m = scrollMove(s.heading, view(v));
            EXPECT_EQ(m.x2 - m.x1 + 1, s.captureWidth);
            EXPECT_EQ(m.y2 - m.y1 + 1, s.captureHeight);
            car.x = 0;
            car.y = 0;
        }
    }
}

// A refused move leaves the car where it was and the screen as it was.
struct Refusal {
    const char* why;
    int x, y, heading;
    int blockX, blockY;  // a tile of code 10 there, or 0
    int otherX, otherY;  // car 3 there, or 0
};
constexpr Refusal refusals[] = {
    {"no heading", 50, 50, 8, 0, 0, 0, 0},         {"north at y 10", 50, 10, 0, 0, 0, 0, 0},
    {"south-east at y 90", 89, 90, 3, 0, 0, 0, 0}, {"west at x 10", 10, 50, 6, 0, 0, 0, 0},
    {"onto a tree", 50, 50, 2, 51, 50, 0, 0},      {"onto car 3", 50, 50, 5, 0, 0, 49, 51},
};

TEST_F(SplitViews, RefusedMoveChangesNothing) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        model::fillPatternedMap();
        model::clearAround(r.x, r.y);
        if (r.blockX) world.track.grid[r.blockX][r.blockY] = 10;
        world.cars[3].x = static_cast<std::int16_t>(r.otherX);
        world.cars[3].y = static_cast<std::int16_t>(r.otherY);
        Car& car = world.cars[1];
        car.x = static_cast<std::int16_t>(r.x);
        car.y = static_cast<std::int16_t>(r.y);
        model::fillScreenWithNoise(3);
        const Image before = model::snapshot();
        fixture::moveAndScroll(car.x, car.y, r.heading, view(0));
        EXPECT_EQ(car.x, r.x);
        EXPECT_EQ(car.y, r.y);
        EXPECT_TRUE(model::screenShows(before));
    }
}

// The edge cases named for the east and north-east moves, in screen pixels.
TEST_F(SplitViews, EastMoveOfTheLeftViewInPixels) {
    Car& car = world.cars[1];
    car.x = 50;
    car.y = 50;
    model::clearAround(50, 50);
    drawView(50, 50, view(0));
    drawView(60, 60, view(1));
    putPixel(319, 77, 13);  // a mark in the last column of the left view
    const Image before = model::snapshot();
    fixture::moveAndScroll(car.x, car.y, 2, view(0));
    EXPECT_EQ(getPixel(279, 77), 13);
    for (int y = 0; y < 240; ++y) EXPECT_EQ(getPixel(279, y), before.at(319, y)) << y;
    // The new column: cells of grid column 54 at 280..319, the white stripe at 280.
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(getPixel(280, 40 * j + 3), 15);
        EXPECT_EQ(getPixel(281, 40 * j + 3), fixtureTileColour(world.track.grid[54][47 + j]));
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 320; x < 640; ++x) ASSERT_EQ(getPixel(x, y), before.at(x, y)) << x << "," << y;
}

}  // namespace
