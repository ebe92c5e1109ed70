// SPDX-License-Identifier: GPL-3.0-or-later
// Cars in the wide view: the window of rows -2 to +3 around car 1, cells 80 pixels apart, the
// 79-pixel backdrop, the picture 60 pixels wide with the arrow left of its centre, and a car
// in the sixth row, which lives in the hidden strip.
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "core/world.h"
#include "display/car_drawing.h"
#include "display/pictures.h"
#include "display/views.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"
#include "support/screen_model.h"

namespace {

using model::Image;

class WideCars : public ::testing::Test {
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
        for (int k = 1; k <= 4; ++k) allocatePicture(pictures.backdrops[k], wideEdition.backdropRect);
    }
    const View& view() const { return wideEdition.views[0]; }
};

// The arrow is centred 30 pixels into the cell, 15 left of the picture's centre, and still
// inside the backdrop, so a restore takes picture and arrow off whole.
TEST_F(WideCars, ArrowOfEveryHeadingAndARestoreThatErasesIt) {
    answers.showArrow = true;
    for (int heading = 0; heading <= 8; ++heading) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        const int spriteHeading = heading - heading % 2;
        model::fillScreenWithNoise(static_cast<unsigned>(40 + heading));
        const Image before = model::snapshot();
        carInView(CarAction::saveBackdrop, {1, 38, 41, 0, 0, 0}, view(), {40, 40});
        carInView(CarAction::draw, {1, 38, 41, 3, spriteHeading, heading}, view(), {40, 40});
        Image expected = before;
        const int X = 320 - 160, Y = 80 + 40;
        model::paintCar(expected, 3, spriteHeading == 8 ? 0 : spriteHeading, X + 15, Y + 5, 2);
        model::paintArrow(expected, heading, X + 30, Y + 20);
        EXPECT_TRUE(model::screenShows(expected));
        carInView(CarAction::restoreBackdrop, {1, 38, 41, 0, 0, 0}, view(), {40, 40});
        EXPECT_TRUE(model::screenShows(before));
    }
}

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
    drawView(50, 50, view());
    // Marks in car 3's strip cell, so the strip's picture differs from the bare tile.
    for (int x = 400; x < 480; ++x)
        for (int y = 200; y < 240; ++y)
            if ((x + y) % 7 == 0) putPixel(x, y, 12);
    const Image strip = model::snapshot();
    carInView(CarAction::saveBackdrop, {3, car3.x, car3.y, 0, 0, 0}, view(), {car1.x, car1.y});
    carInView(CarAction::draw, {0, car3.x, car3.y, 2, 2, 2}, view(), {car1.x, car1.y});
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

    carInView(CarAction::restoreBackdrop, {3, car3.x, car3.y, 0, 0, 0}, view(), {car1.x, car1.y});
    Image restored = moved;
    for (int x = 401; x < 480; ++x)
        for (int y = 160; y < 200; ++y) restored.at(x, y) = strip.at(x, y + 40);
    EXPECT_TRUE(model::screenShows(restored));
}

}  // namespace
