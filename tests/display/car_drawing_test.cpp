// SPDX-License-Identifier: GPL-3.0-or-later
// Cars on the split screen: which cells of a view show a car, where its picture and arrow go,
// and the backdrop that takes it off again.
#include "display/car_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

class SplitCars : public ::testing::Test {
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
    carInView(CarAction::saveBackdrop, {2, 50, 50, 0, 0, 0}, view(0), {50, 50});
    const PictureBuffer kept = *backdrop;
    for (auto [dx, dy] : {std::pair{4, 0}, {-5, 0}, {0, 3}, {0, -4}}) {
        SCOPED_TRACE(cellName(0, dx, dy));
        const Image before = model::snapshot();
        carInView(CarAction::saveBackdrop, {2, 50 + dx, 50 + dy, 0, 0, 0}, view(0), {50, 50});
        carInView(CarAction::restoreBackdrop, {2, 50 + dx, 50 + dy, 0, 0, 0}, view(0), {50, 50});
        EXPECT_TRUE(model::screenShows(before));
        EXPECT_EQ(backdrop->bytes, kept.bytes);
    }
}

// The picture is centred in the cell (cell columns and rows 5 to 34) and hides what was there;
// the arrow is three yellow lines around the cell's centre.
TEST_F(SplitCars, PictureAndArrowOfEveryHeading) {
    answers.showArrow = true;
    for (int heading = 0; heading < 8; ++heading) {
        for (int v = 0; v < 2; ++v) {
            const int dx = v == 0 ? 0 : -4, dy = v == 0 ? 0 : 2;
            SCOPED_TRACE("heading " + std::to_string(heading) + ", " + cellName(v, dx, dy));
            const int spriteHeading = heading - heading % 2;  // a diagonal shows its last even picture
            model::fillScreenWithNoise(static_cast<unsigned>(heading));
            Image expected = model::snapshot();
            carInView(CarAction::draw, {0, 40 + dx, 40 + dy, 2, spriteHeading, heading}, view(v), {40, 40});
            const int X = view(v).left + 160 + 40 * dx, Y = 120 + 40 * dy;
            model::paintCar(expected, 2, spriteHeading, X + 5, Y + 5, 1);
            model::paintArrow(expected, heading, X + 20, Y + 20);
            EXPECT_TRUE(model::screenShows(expected));
        }
    }
}

TEST_F(SplitCars, NoArrowWithoutTheAnswerOrWithoutAHeading) {
    for (int heading = 0; heading <= 8; ++heading) {
        for (bool arrow : {false, true}) {
            if (arrow && heading < 8) continue;
            SCOPED_TRACE("heading " + std::to_string(heading) + (arrow ? ", arrow asked for" : ", no arrow"));
            answers.showArrow = arrow;
            model::fillScreenWithNoise(7);
            Image expected = model::snapshot();
            const int spriteHeading = heading == 8 ? 8 : heading - heading % 2;
            carInView(CarAction::draw, {0, 40, 40, 1, spriteHeading, heading}, view(0), {40, 40});
            // No picture shows "no heading": such a car faces north.
            model::paintCar(expected, 1, spriteHeading == 8 ? 0 : spriteHeading, 165, 125, 1);
            EXPECT_TRUE(model::screenShows(expected));
        }
    }
}

// Whatever is drawn stays inside the backdrop, so putting it back takes the car off whole.
TEST_F(SplitCars, RestoreErasesTheCarCompletely) {
    answers.showArrow = true;
    for (int heading = 0; heading <= 8; ++heading) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        model::fillScreenWithNoise(static_cast<unsigned>(20 + heading));
        const Image before = model::snapshot();
        carInView(CarAction::saveBackdrop, {4, 61, 48, 0, 0, 0}, view(1), {60, 50});
        carInView(CarAction::draw, {4, 61, 48, 3, heading - heading % 2, heading}, view(1), {60, 50});
        const int X = 320 + 160 + 40, Y = 120 - 80;
        Image untouchedOutside = before;
        for (int x = X + 1; x <= X + 39; ++x)
            for (int y = Y; y <= Y + 39; ++y) untouchedOutside.at(x, y) = static_cast<std::uint8_t>(getPixel(x, y));
        EXPECT_TRUE(model::screenShows(untouchedOutside)) << "drawing reached outside the backdrop";
        carInView(CarAction::restoreBackdrop, {4, 61, 48, 0, 0, 0}, view(1), {60, 50});
        EXPECT_TRUE(model::screenShows(before));
    }
}

// One backdrop per car for both views: saved in the left view and then in the right, it holds
// the right view's capture, and that is what goes back into both.
TEST_F(SplitCars, BothViewsShareTheCarsSingleBackdrop) {
    const int car1X = 50, car1Y = 50, car2X = 52, car2Y = 51;
    const int carX = 51, carY = 51;  // left view dx 1, dy 1; right view dx -1, dy 0
    model::fillScreenWithNoise(8);
    const Image first = model::snapshot();
    carInView(CarAction::saveBackdrop, {3, carX, carY, 0, 0, 0}, view(0), {car1X, car1Y});
    carInView(CarAction::saveBackdrop, {3, carX, carY, 0, 0, 0}, view(1), {car2X, car2Y});
    model::fillScreenWithNoise(9);
    Image expected = model::snapshot();
    carInView(CarAction::restoreBackdrop, {3, carX, carY, 0, 0, 0}, view(0), {car1X, car1Y});
    carInView(CarAction::restoreBackdrop, {3, carX, carY, 0, 0, 0}, view(1), {car2X, car2Y});
    const int rightX = 320 + 160 - 40, rightY = 120;
    for (int X : {160 + 40, rightX}) {
        const int Y = X == rightX ? rightY : 160;
        for (int i = 1; i <= 39; ++i)
            for (int j = 0; j <= 39; ++j) expected.at(X + i, Y + j) = first.at(rightX + i, rightY + j);
    }
    EXPECT_TRUE(model::screenShows(expected));
}

}  // namespace
