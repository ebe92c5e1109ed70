// SPDX-License-Identifier: GPL-3.0-or-later
// The wide screen of a whole set-up and the first pass of the race, run headless from a
// scripted dialogue on fixture pictures and tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/world.h"
#include "editions/wide.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

class WideRace : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(wideEdition);
        writeFixtureTiles('w');
        writeFixtureCars();
        writeTrack("zakl.ort", passableTrack());
        randomUseSeeds({21, 22});
    }
    // A car on (cx, cy) seen from car 1 on (x1, y1): picture 60 wide from cell column 15,
    // arrow around cell column 30.
    static void paintCar(Image& img, int x1, int y1, int cx, int cy, int set, int spriteHeading, int heading,
                         bool arrow) {
        const int X = 320 + 80 * (cx - x1), Y = 80 + 40 * (cy - y1);
        model::paintCar(img, set, spriteHeading, X + 15, Y + 5, 2);
        if (arrow) model::paintArrow(img, heading, X + 30, Y + 20);
    }
};

TEST_F(WideRace, SetUpDrawsTheViewAloneAndTheFirstPassDrawsCars1And3) {
    scriptAnswers({"1", "a", "", "0", "w"});
    setUpRace();
    Image setUp = model::blank(640, 240);
    model::paintView(setUp, 0, 0, 54, 53, 80, 2);
    EXPECT_EQ(screen.height, 200);
    EXPECT_TRUE(model::screenShows(setUp)) << "the mode switch clears the staging; no car is drawn yet";

    runPass(programRace());
    ASSERT_EQ(world.cars[1].y, 52);
    ASSERT_EQ(world.cars[3].x, 55);
    ASSERT_EQ(world.cars[3].y, 54);
    EXPECT_EQ(world.cars[2].x, 0);
    EXPECT_EQ(world.cars[4].y, 0);
    Image expected = model::blank(640, 240);
    model::paintView(expected, 0, 0, 54, 52, 80, 2);
    // The north scroll moved screen lines only: the strip still holds grid row 56.
    for (int x = 0; x < 640; ++x)
        for (int y = 200; y < 240; ++y) expected.at(x, y) = setUp.at(x, y);
    paintCar(expected, 54, 52, 54, 52, 1, 0, 0, true);
    paintCar(expected, 54, 52, 55, 54, 2, 0, 5, true);  // car 3 with the second set
    EXPECT_TRUE(model::screenShows(expected));
}

// Car 3 starts one row above the window; car 1's north move brings it into the top row before
// its first turn, which puts back the backdrop's first fill, the 81 x 41 square at the screen's
// top-left corner taken in the detected mode while the staged road tile stood there.
TEST_F(WideRace, FirstFillOfABackdropPutBackBeforeItsFirstSave) {
    Track t = passableTrack();
    t.startCells[1] = {54, 53, 0};
    t.startCells[2] = {30, 30, 8};
    t.startCells[3] = {55, 50, 4};
    t.startCells[4] = {30, 60, 5};
    writeTrack("far.ort", t);
    scriptAnswers({"0", "n", "far", "0", "w"});
    setUpRace();
    Image setUp = model::blank(640, 240);
    model::paintView(setUp, 0, 0, 54, 53, 80, 2);
    EXPECT_TRUE(model::screenShows(setUp));

    runPass(programRace());
    ASSERT_EQ(world.cars[1].y, 52);
    ASSERT_EQ(world.cars[3].y, 51);
    Image expected = model::blank(640, 240);
    model::paintView(expected, 0, 0, 54, 52, 80, 2);
    for (int x = 0; x < 640; ++x)
        for (int y = 200; y < 240; ++y) expected.at(x, y) = setUp.at(x, y);
    // Car 3's old cell (55, 50) is the top row's cell at 400: the fill covers 401..481 and
    // lines 0..40, two columns into the next cell and one line into the row below.
    for (int i = 0; i <= 80; ++i)
        for (int j = 0; j <= 40; ++j)
            expected.at(401 + i, j) =
                static_cast<std::uint8_t>(i < 80 && j < 40 ? model::tileFilePixel(0, i / 2, j) : 0);
    paintCar(expected, 54, 52, 54, 52, 1, 0, 0, false);
    paintCar(expected, 54, 52, 55, 51, 2, 4, 4, false);
    EXPECT_TRUE(model::screenShows(expected));
}

}  // namespace
