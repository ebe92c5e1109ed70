// SPDX-License-Identifier: GPL-3.0-or-later
// The split screen of a whole set-up and the first pass of the race, run headless from a
// scripted dialogue on fixture pictures and tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/world.h"
#include "editions/split.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

struct CarOnScreen {
    int x, y, set, spriteHeading, heading;
};

class SplitRace : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(splitEdition);
        writeFixtureTiles('o');
        writeFixtureCars();
        writeTrack("zakl.ort", passableTrack());
        randomUseSeeds({11, 12});
    }

    // The twelve car pictures where loading left them, three rows of four.
    static void paintCarStaging(Image& img) {
        for (int set = 1; set <= 3; ++set)
            for (int h = 0; h < 4; ++h) model::paintCar(img, set, 2 * h, 50 * h, 250 + 50 * set, 1);
    }
    // Tiles of both views around the view cars, then each car in every view whose window holds it.
    static Image screenWith(int x1, int y1, int x2, int y2, const std::vector<CarOnScreen>& cars, bool arrows) {
        Image img = model::blank(640, 480);
        paintCarStaging(img);
        model::paintView(img, 0, 0, x1, y1, 40, 3);
        model::paintView(img, 320, 0, x2, y2, 40, 3);
        paintCars(img, x1, y1, x2, y2, cars, arrows);
        return img;
    }
    static void paintCars(Image& img, int x1, int y1, int x2, int y2, const std::vector<CarOnScreen>& cars,
                          bool arrows) {
        for (const CarOnScreen& c : cars)
            for (int v = 0; v < 2; ++v) {
                const int dx = c.x - (v == 0 ? x1 : x2), dy = c.y - (v == 0 ? y1 : y2);
                if (dx < -4 || dx > 3 || dy < -3 || dy > 2) continue;
                const int X = 320 * v + 160 + 40 * dx, Y = 120 + 40 * dy;
                model::paintCar(img, c.set, c.spriteHeading == 8 ? 0 : c.spriteHeading, X + 5, Y + 5, 1);
                if (arrows) model::paintArrow(img, c.heading, X + 20, Y + 20);
            }
    }
};

TEST_F(SplitRace, SetUpDrawsTilesOnlyAndTheFirstPassDrawsEveryCar) {
    scriptAnswers({"1", "a", "", "0", "o"});
    setUpRace();
    // Nothing is drawn of the cars before the race; the car pictures stay below the views.
    EXPECT_TRUE(model::screenShows(screenWith(54, 53, 55, 53, {}, true)));

    runPass(programRace());
    // Car 1 went north and its view scrolled; car 2 (no heading) stayed; cars 3 and 4 went
    // south-west. Every car shows in each view whose window holds its cell.
    ASSERT_EQ(world.cars[1].x, 54);
    ASSERT_EQ(world.cars[1].y, 52);
    ASSERT_EQ(world.cars[3].x, 55);
    ASSERT_EQ(world.cars[3].y, 54);
    ASSERT_EQ(world.cars[4].x, 56);
    ASSERT_EQ(world.cars[4].y, 54);
    EXPECT_TRUE(model::screenShows(screenWith(
        54, 52, 55, 53, {{54, 52, 1, 0, 0}, {55, 53, 2, 8, 8}, {55, 54, 3, 0, 5}, {56, 54, 3, 0, 5}}, true)));
    // The anchor cell of the left view holds car 1's picture: cell columns and rows 5 to 34.
    EXPECT_EQ(getPixel(165, 125), 15);  // its white front
    EXPECT_EQ(getPixel(165, 154), fixtureCarColour(1));
}

// Car 3 starts one column right of the left view and outside the right view, so its backdrop
// still holds the set-up's first fill (the 41 x 41 square at the screen's top-left corner,
// taken while the staged road tile stood there) when car 1's scroll brings it into sight and
// its first turn puts that backdrop back one pixel in from its cell's left edge.
TEST_F(SplitRace, FirstFillOfABackdropPutBackBeforeItsFirstSave) {
    Track t = passableTrack();
    t.startCells[1] = {54, 53, 2};
    t.startCells[2] = {30, 30, 8};
    t.startCells[3] = {58, 53, 6};
    t.startCells[4] = {30, 60, 5};
    writeTrack("far.ort", t);
    scriptAnswers({"0", "n", "far", "0", "o"});
    setUpRace();
    EXPECT_TRUE(model::screenShows(screenWith(54, 53, 30, 30, {}, false)));

    runPass(programRace());
    ASSERT_EQ(world.cars[1].x, 55);
    ASSERT_EQ(world.cars[3].x, 57);
    Image expected = model::blank(640, 480);
    paintCarStaging(expected);
    model::paintView(expected, 0, 0, 55, 53, 40, 3);
    model::paintView(expected, 320, 0, 30, 30, 40, 3);
    // Car 3's old cell (58, 53) is at (280, 120) in the left view: the fill reaches two
    // columns past it, into the right view, and one row below it.
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
            expected.at(281 + i, 120 + j) =
                static_cast<std::uint8_t>(i < 40 && j < 40 ? model::tileFilePixel(0, i, j) : 0);
    paintCars(expected, 55, 53, 30, 30, {{55, 53, 1, 2, 2}, {30, 30, 2, 8, 8}, {57, 53, 3, 6, 6}}, false);
    EXPECT_TRUE(model::screenShows(expected));
}

// A computer car seen in both views saves its backdrop in the left view and then in the right,
// so its next turn puts the right view's capture back in both. Marks of two kinds make the
// cell it moves into differ between the views; the backdrop's first four columns stay
// uncovered by any car picture after that turn.
TEST_F(SplitRace, ComputerCarInBothViewsKeepsTheRightViewsCapture) {
    Track t = passableTrack();
    t.startCells[1] = {54, 53, 8};
    t.startCells[2] = {55, 53, 8};
    t.startCells[3] = {56, 53, 5};
    t.startCells[4] = {57, 53, 5};
    writeTrack("still.ort", t);
    scriptAnswers({"2", "n", "still", "0", "o"});
    setUpRace();
    // Car 3 goes to (55, 54): left view cell (200, 160), right view cell (480, 160).
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            putPixel(200 + i, 160 + j, model::noiseColour(i, j, 1));
            putPixel(480 + i, 160 + j, model::noiseColour(i, j, 2));
        }
    runPass(programRace());
    ASSERT_EQ(world.cars[3].x, 55);
    ASSERT_EQ(world.cars[3].y, 54);
    runPass(programRace());
    for (int X : {200, 480}) {
        SCOPED_TRACE(X == 200 ? "left view" : "right view");
        for (int i = 1; i <= 4; ++i)
            for (int j = 0; j < 40; ++j)
                ASSERT_EQ(getPixel(X + i, 160 + j), model::noiseColour(i, j, 2)) << i << "," << j;
    }
}

}  // namespace
