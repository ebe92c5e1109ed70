// SPDX-License-Identifier: GPL-3.0-or-later
// Cars in the views of both programs: where a car's picture and arrow go and the backdrop that
// takes it off again; on the split screen which cells of a view show a car and the one backdrop
// both views share; in the wide view a car in the sixth row, which lives in the hidden strip.
#include "display/car_drawing.h"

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

// A car drawn in a view: the view, where its car stands, where the car is, the top-left pixel
// of the car's cell (written out by hand) and its picture set.
struct CarCell {
    int view;
    int viewerX, viewerY;
    int carX, carY;
    int cellX, cellY;
    int set;
};

// Each program's car drawing: the picture is centred in the cell (a 30 x 30 picture five
// pixels in, 60 x 30 doubled fifteen pixels in on the wide view), the arrow three yellow lines
// around a point 20 pixels into the cell, or 30 on the wide view, left of the picture's centre.
struct CarCase {
    const Edition* ed;
    int pixelWidth;
    int pictureInset;
    int arrowX;
    Cell viewerCell;  // top-left pixel of the first view car's own cell
    CarCell cells[3];
    int cellCount;
};

const CarCase splitCars = {
    &splitEdition,
    1,
    5,
    20,
    {160, 120},
    {{0, 40, 40, 40, 40, 160, 120, 2}, {1, 40, 40, 36, 42, 320, 200, 2}, {1, 60, 50, 61, 48, 520, 40, 3}},
    3};
const CarCase wideCars = {&wideEdition, 2, 15, 30, {320, 80}, {{0, 40, 40, 38, 41, 160, 120, 3}}, 1};

class Cars : public ::testing::TestWithParam<const CarCase*> {
protected:
    TempDir dir;
    const CarCase& c = *GetParam();
    const Edition& ed = *c.ed;
    void SetUp() override {
        loadFixturePicturesFor(ed);
        for (int k = 1; k <= 4; ++k) allocatePicture(pictures.backdrops[k], ed.backdropRect);
    }
};

// The picture hides what was there and a diagonal shows its last even picture; whatever is
// drawn stays inside the backdrop, so putting it back takes picture and arrow off whole.
TEST_P(Cars, PictureAndArrowOfEveryHeadingAndARestoreThatErasesThem) {
    for (int heading = 0; heading <= 8; ++heading)
        for (int k = 0; k < c.cellCount; ++k) {
            const CarCell& cell = c.cells[k];
            SCOPED_TRACE("heading " + std::to_string(heading) + ", view " + std::to_string(cell.view) + ", car at " +
                         std::to_string(cell.carX) + "," + std::to_string(cell.carY));
            const View& v = ed.views[cell.view];
            const Cell viewer{static_cast<std::int16_t>(cell.viewerX), static_cast<std::int16_t>(cell.viewerY)};
            const int spriteHeading = heading - heading % 2;
            model::fillScreenWithNoise(static_cast<unsigned>(10 * k + heading));
            const Image before = model::snapshot();
            carInView(CarAction::saveBackdrop, {4, cell.carX, cell.carY, 0, 0, 0, false}, v, viewer);
            carInView(CarAction::draw, {4, cell.carX, cell.carY, cell.set, spriteHeading, heading, true}, v, viewer);
            Image expected = before;
            // No picture shows "no heading": such a car faces north.
            model::paintCar(expected, cell.set, spriteHeading == 8 ? 0 : spriteHeading, cell.cellX + c.pictureInset,
                            cell.cellY + 5, c.pixelWidth);
            model::paintArrow(expected, heading, cell.cellX + c.arrowX, cell.cellY + 20);
            EXPECT_TRUE(model::screenShows(expected));
            carInView(CarAction::restoreBackdrop, {4, cell.carX, cell.carY, 0, 0, 0, false}, v, viewer);
            EXPECT_TRUE(model::screenShows(before));
        }
}

TEST_P(Cars, NoArrowWithoutTheAnswerOrWithoutAHeading) {
    for (int heading = 0; heading <= 8; ++heading) {
        for (bool arrow : {false, true}) {
            if (arrow && heading < 8) continue;
            SCOPED_TRACE("heading " + std::to_string(heading) + (arrow ? ", arrow asked for" : ", no arrow"));
            model::fillScreenWithNoise(7);
            Image expected = model::snapshot();
            const int spriteHeading = heading == 8 ? 8 : heading - heading % 2;
            carInView(CarAction::draw, {0, 40, 40, 1, spriteHeading, heading, arrow}, ed.views[0], {40, 40});
            model::paintCar(expected, 1, spriteHeading == 8 ? 0 : spriteHeading, c.viewerCell.x + c.pictureInset,
                            c.viewerCell.y + 5, c.pixelWidth);
            EXPECT_TRUE(model::screenShows(expected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Cars, ::testing::Values(&splitCars, &wideCars), programOf);

class SplitCars : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        loadFixturePicturesFor(splitEdition);
        for (int k = 1; k <= 4; ++k) allocatePicture(pictures.backdrops[k], splitEdition.backdropRect);
    }
    const View& view(int v) const { return splitEdition.views[v]; }
};

std::string cellName(int v, int dx, int dy) {
    return (v == 0 ? "left" : "right") + std::string(" view, dx ") + std::to_string(dx) + ", dy " + std::to_string(dy);
}

TEST_F(SplitCars, NothingIsSavedOrRestoredOutsideTheWindow) {
    PictureBuffer* backdrop = &pictures.backdrops[2];
    model::fillScreenWithNoise(5);
    carInView(CarAction::saveBackdrop, {2, 50, 50, 0, 0, 0, false}, view(0), {50, 50});
    const PictureBuffer kept = *backdrop;
    for (auto [dx, dy] : {std::pair{4, 0}, {-5, 0}, {0, 3}, {0, -4}}) {
        SCOPED_TRACE(cellName(0, dx, dy));
        const Image before = model::snapshot();
        carInView(CarAction::saveBackdrop, {2, 50 + dx, 50 + dy, 0, 0, 0, false}, view(0), {50, 50});
        carInView(CarAction::restoreBackdrop, {2, 50 + dx, 50 + dy, 0, 0, 0, false}, view(0), {50, 50});
        EXPECT_TRUE(model::screenShows(before));
        EXPECT_EQ(backdrop->bytes, kept.bytes);
    }
}

// One backdrop per car for both views: saved in the left view and then in the right, it holds
// the right view's capture, and that is what goes back into both.
TEST_F(SplitCars, BothViewsShareTheCarsSingleBackdrop) {
    const int car1X = 50, car1Y = 50, car2X = 52, car2Y = 51;
    const int carX = 51, carY = 51;  // left view dx 1, dy 1; right view dx -1, dy 0
    model::fillScreenWithNoise(8);
    const Image first = model::snapshot();
    carInView(CarAction::saveBackdrop, {3, carX, carY, 0, 0, 0, false}, view(0), {car1X, car1Y});
    carInView(CarAction::saveBackdrop, {3, carX, carY, 0, 0, 0, false}, view(1), {car2X, car2Y});
    model::fillScreenWithNoise(9);
    Image expected = model::snapshot();
    carInView(CarAction::restoreBackdrop, {3, carX, carY, 0, 0, 0, false}, view(0), {car1X, car1Y});
    carInView(CarAction::restoreBackdrop, {3, carX, carY, 0, 0, 0, false}, view(1), {car2X, car2Y});
    const int rightX = 320 + 160 - 40, rightY = 120;
    for (int X : {160 + 40, rightX}) {
        const int Y = X == rightX ? rightY : 160;
        for (int i = 1; i <= 39; ++i)
            for (int j = 0; j <= 39; ++j) expected.at(X + i, Y + j) = first.at(rightX + i, rightY + j);
    }
    EXPECT_TRUE(model::screenShows(expected));
}

class WideCars : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        loadFixturePicturesFor(wideEdition);
        allocatePicture(pictures.scrollBuffer, wideEdition.scrollBufferRect);
        for (int k = 1; k <= 4; ++k) allocatePicture(pictures.backdrops[k], wideEdition.backdropRect);
    }
    const View& view() const { return wideEdition.views[0]; }
};

// A car in grid row y1 + 3 is saved and drawn in the hidden strip. When car 1 moves south its
// cell comes on screen in the new bottom row as a bare tile, and the car's restore puts there
// what its backdrop took from the strip.
TEST_F(WideCars, CarInTheHiddenStripAndItsRestoreAfterASouthMove) {
    model::fillPatternedMap();
    model::clearAround(50, 50);
    Car& car1 = world.cars[1];
    car1.x = 50;
    car1.y = 50;
    Car& car3 = world.cars[3];
    car3.x = 51;
    car3.y = 53;
    drawView(world.track, 50, 50, view());
    // Marks in car 3's strip cell, so the strip's picture differs from the bare tile.
    for (int x = 400; x < 480; ++x)
        for (int y = 200; y < 240; ++y)
            if ((x + y) % 7 == 0) putPixel(x, y, 12);
    const Image strip = model::snapshot();
    carInView(CarAction::saveBackdrop, {3, car3.x, car3.y, 0, 0, 0, false}, view(), {car1.x, car1.y});
    carInView(CarAction::draw, {0, car3.x, car3.y, 2, 2, 2, false}, view(), {car1.x, car1.y});
    Image expected = strip;
    model::paintCar(expected, 2, 2, 415, 205, 2);
    EXPECT_TRUE(model::screenShows(expected)) << "the car belongs in the strip and nowhere else";

    fixture::moveAndScroll(car1.x, car1.y, 4, view());
    ASSERT_EQ(car1.y, 51);
    const Image moved = model::snapshot();
    Image tiles = model::blank(640, 240);
    model::paintView(tiles, 0, 0, 50, 51, 80, 2);
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 240; ++y) {
            const int want = y < 200 ? tiles.at(x, y) : expected.at(x, y);  // the strip stays as it was
            ASSERT_EQ(moved.at(x, y), want) << x << "," << y;
        }

    carInView(CarAction::restoreBackdrop, {3, car3.x, car3.y, 0, 0, 0, false}, view(), {car1.x, car1.y});
    Image restored = moved;
    for (int x = 401; x < 480; ++x)
        for (int y = 160; y < 200; ++y) restored.at(x, y) = strip.at(x, y + 40);
    EXPECT_TRUE(model::screenShows(restored));
}

}  // namespace
