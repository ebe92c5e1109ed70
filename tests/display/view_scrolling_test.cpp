// SPDX-License-Identifier: GPL-3.0-or-later
// The views of both programs: the whole drawing at the set-up and the one-cell scroll of each
// heading, checked pixel by pixel against the map and the fixture tiles. duorace has two views
// of 8 x 6 cells of 40 x 40 pixels side by side; solorace one of 80 x 40 pixel cells whose
// sixth row lies in the hidden strip below the 200 screen lines, and its scroll moves lines 0
// to 199 only.
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "core/world.h"
#include "display/pictures.h"
#include "display/views.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"
#include "support/screen_model.h"

namespace {

using model::Image;

// A pixel the drawing must show: a cell's white stripe, or the fixture colour of grid cell
// (gridX, gridY).
struct Anchor {
    int x, y;
    bool stripe;
    int gridX, gridY;
};

// What each program's views look like, written out by hand.
struct ViewCase {
    const Edition* ed;
    int screenWidth, screenRows;  // the surface the views are drawn on
    int carCellX, carCellY;       // top-left pixel of the first view car's cell
    // The part of a view that stays in sight: all of it across and down, or one cell less.
    int fullWidth, keptWidth, fullHeight, keptHeight;
    Cell drawnAt[2];     // where each view is drawn in the drawing test
    Anchor anchors[4];   // after that drawing
    unsigned noiseBase;  // of the scroll test's screens
};

const ViewCase splitViews = {
    &splitEdition,
    640,
    480,
    160,
    120,
    320,
    280,
    240,
    200,
    {{50, 50}, {23, 71}},
    // Screen column 319 is the left view's last cell column, 320 the right view's first (a
    // white stripe); the cell of the view car is at 160..199 across, 120..159 down.
    {{320, 0, true, 0, 0}, {319, 0, false, 53, 47}, {160, 120, true, 0, 0}, {161, 159, false, 50, 50}},
    10,
};
const ViewCase wideView = {
    &wideEdition,
    640,
    240,
    320,
    80,
    640,
    560,
    200,
    160,
    {{50, 50}, {0, 0}},
    // Car 1's cell: 320..399 across, 80..119 down, its white stripe two pixels wide; grid row
    // 53 lies in the strip.
    {{320, 80, true, 0, 0}, {321, 119, true, 0, 0}, {322, 80, false, 50, 50}, {2, 239, false, 46, 53}},
    30,
};

class Views : public ::testing::TestWithParam<const ViewCase*> {
protected:
    TempDir dir;
    const ViewCase& c = *GetParam();
    const Edition& ed = *c.ed;
    void SetUp() override {
        loadFixturePicturesFor(ed);
        allocatePicture(pictures.scrollBuffer, ed.scrollBufferRect);
        model::fillPatternedMap();
    }
    const View& view(int v) const { return ed.views[v]; }
};

TEST_P(Views, DrawViewShowsColumnsXMinus4ToXPlus3AndItsRowsAroundTheCar) {
    ASSERT_EQ(screen.width, c.screenWidth);
    ASSERT_EQ(screen.rows, c.screenRows);
    model::fillScreenWithNoise(1);
    Image expected = model::snapshot();
    for (int v = 0; v < ed.viewCount; ++v) {
        SCOPED_TRACE("view " + std::to_string(v));
        const Cell at = c.drawnAt[v];
        drawView(world.track, at.x, at.y, view(v));
        model::paintView(expected, view(v).left, view(v).top, at.x, at.y, view(v).cellWidth, view(v).rowsAbove);
        EXPECT_TRUE(model::screenShows(expected));
    }
    for (const Anchor& a : c.anchors) {
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y));
        EXPECT_EQ(getPixel(a.x, a.y), a.stripe ? 15 : fixtureTileColour(world.track.grid[a.gridX][a.gridY]));
    }
}

TEST_P(Views, CodeWithoutPictureShowsTheNoTilePicture) {
    world.track.grid[50][50] = 7;
    drawView(world.track, 50, 50, view(0));
    const int w = view(0).cellWidth;
    EXPECT_EQ(getPixel(c.carCellX, c.carCellY), 13);
    EXPECT_EQ(getPixel(c.carCellX + w - 1, c.carCellY + cellHeight - 1), 13);
    EXPECT_EQ(getPixel(c.carCellX + w, c.carCellY), 15);  // the next cell's stripe: the picture is a cell wide
}

// One scroll per heading, as a table: how far the car moves, whether the part that stays in
// sight is a cell narrower or lower than the view, and the strips of cells that come into sight.
struct Scroll {
    int heading;
    int dx, dy;
    bool top, bottom, left, right;
};
constexpr Scroll scrolls[8] = {
    {0, 0, -1, true, false, false, false}, {1, 1, -1, true, false, false, true},  {2, 1, 0, false, false, false, true},
    {3, 1, 1, false, true, false, true},   {4, 0, 1, false, true, false, false},  {5, -1, 1, false, true, true, false},
    {6, -1, 0, false, false, true, false}, {7, -1, -1, true, false, true, false},
};

// After a move to (x, y): the cells of the new strips show their tiles (the top row grid row
// y - rowsAbove, the bottom row, the last on the screen lines, grid row y + 2); everything else
// in the view shows what stood one cell further along the motion before; nothing outside the
// view changes (the other view, the car pictures below). In a hidden strip below the view's
// screen lines only the sixth cell of a new column is drawn.
Image afterScroll(const Image& before, const Scroll& s, const View& v, int pixelWidth, int x, int y) {
    Image img = before;
    const int w = v.cellWidth;
    const int lastRow = (v.bottom - v.top + 1) / cellHeight - 1;
    for (int py = v.top; py < v.top + viewRows * cellHeight; ++py)
        for (int px = v.left; px < v.left + viewColumns * w; ++px) {
            const int i = (px - v.left) / w, j = (py - v.top) / cellHeight;
            const bool newColumn = (s.left && i == 0) || (s.right && i == viewColumns - 1);
            const bool fresh = (s.top && j == 0) || (s.bottom && j == lastRow) || newColumn;
            const int tile = model::tileFilePixel(world.track.grid[x - 4 + i][y - v.rowsAbove + j],
                                                  ((px - v.left) % w) / pixelWidth, (py - v.top) % cellHeight);
            if (py > v.bottom)
                img.at(px, py) = newColumn ? static_cast<std::uint8_t>(tile) : before.at(px, py);
            else if (fresh)
                img.at(px, py) = static_cast<std::uint8_t>(tile);
            else
                img.at(px, py) = before.at(px + w * s.dx, py + cellHeight * s.dy);
        }
    return img;
}

TEST_P(Views, EveryHeadingScrollsItsViewAlone) {
    for (int v = 0; v < ed.viewCount; ++v) {
        for (const Scroll& s : scrolls) {
            SCOPED_TRACE("view " + std::to_string(v) + ", heading " + std::to_string(s.heading));
            Car& car = world.cars[view(v).viewCar];
            car.x = 50;
            car.y = 50;
            model::clearAround(50, 50);
            model::fillScreenWithNoise(c.noiseBase + static_cast<unsigned>(s.heading));
            const Image before = model::snapshot();
            fixture::moveAndScroll(car.x, car.y, s.heading, view(v));
            ASSERT_EQ(car.x, 50 + s.dx);
            ASSERT_EQ(car.y, 50 + s.dy);
            EXPECT_TRUE(model::screenShows(afterScroll(before, s, view(v), ed.pixelWidth, car.x, car.y)));
            const ScrollMove m = scrollMove(s.heading, view(v));
            EXPECT_EQ(m.x2 - m.x1 + 1, s.dx != 0 ? c.keptWidth : c.fullWidth);
            EXPECT_EQ(m.y2 - m.y1 + 1, s.dy != 0 ? c.keptHeight : c.fullHeight);
            car.x = 0;
            car.y = 0;
        }
    }
}

// A refused move leaves the car where it was and the screen as it was.
struct Refusal {
    const char* why;
    int x, y, heading;
    int blockX, blockY, blockCode;  // a tile of that code there, or blockX 0
    int otherX, otherY;             // car 3 there, or 0
};
constexpr Refusal refusals[] = {
    {"no heading", 50, 50, 8, 0, 0, 0, 0, 0},
    {"north at y 10", 50, 10, 0, 0, 0, 0, 0, 0},
    {"south-east at y 90", 89, 90, 3, 0, 0, 0, 0, 0},
    {"west at x 10", 10, 50, 6, 0, 0, 0, 0, 0},
    {"onto a tree", 50, 50, 2, 51, 50, 10, 0, 0},
    {"onto car 3", 50, 50, 5, 0, 0, 0, 49, 51},
    {"no heading at y 11", 50, 11, 8, 51, 12, 13, 49, 11},
    {"south-east onto a tree at y 11", 50, 11, 3, 51, 12, 13, 49, 11},
    {"west onto car 3 at y 11", 50, 11, 6, 51, 12, 13, 49, 11},
};

TEST_P(Views, RefusedMoveChangesNothing) {
    for (int v = 0; v < ed.viewCount; ++v)
        for (const Refusal& r : refusals) {
            SCOPED_TRACE("view " + std::to_string(v) + ": " + r.why);
            model::fillPatternedMap();
            model::clearAround(r.x, r.y);
            if (r.blockX) world.track.grid[r.blockX][r.blockY] = static_cast<TileCode>(r.blockCode);
            world.cars[3].x = static_cast<std::int16_t>(r.otherX);
            world.cars[3].y = static_cast<std::int16_t>(r.otherY);
            Car& car = world.cars[view(v).viewCar];
            car.x = static_cast<std::int16_t>(r.x);
            car.y = static_cast<std::int16_t>(r.y);
            model::fillScreenWithNoise(3);
            const Image before = model::snapshot();
            fixture::moveAndScroll(car.x, car.y, r.heading, view(v));
            EXPECT_EQ(car.x, r.x);
            EXPECT_EQ(car.y, r.y);
            EXPECT_TRUE(model::screenShows(before));
            car.x = 0;
            car.y = 0;
        }
}

// Row 11 may still go north; row 10, reached by that scroll, may not.
TEST_P(Views, NorthStopsAtRowTen) {
    Car& car = world.cars[view(0).viewCar];
    car.x = 50;
    car.y = 11;
    model::clearAround(50, 11);
    model::fillScreenWithNoise(4);
    fixture::moveAndScroll(car.x, car.y, 0, view(0));
    EXPECT_EQ(car.y, 10);
    const Image atTen = model::snapshot();
    fixture::moveAndScroll(car.x, car.y, 0, view(0));
    EXPECT_EQ(car.y, 10);
    EXPECT_TRUE(model::screenShows(atTen));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Views, ::testing::Values(&splitViews, &wideView), programOf);

// The edge cases named for the east move of duorace's left view, in screen pixels.
class SplitViews : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        loadFixturePicturesFor(splitEdition);
        allocatePicture(pictures.scrollBuffer, splitEdition.scrollBufferRect);
        model::fillPatternedMap();
    }
    const View& view(int v) const { return splitEdition.views[v]; }
};

TEST_F(SplitViews, EastMoveOfTheLeftViewInPixels) {
    Car& car = world.cars[1];
    car.x = 50;
    car.y = 50;
    model::clearAround(50, 50);
    drawView(world.track, 50, 50, view(0));
    drawView(world.track, 60, 60, view(1));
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
