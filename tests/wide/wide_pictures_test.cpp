// SPDX-License-Identifier: GPL-3.0-or-later
// The wide edition's pictures: every file byte painted as two pixels side by side, the staging
// places and captures of the detected mode, and the switch to mode 0 that clears them away.
#include <gtest/gtest.h>

#include <vector>

#include "core/answers.h"
#include "display/pictures.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

// Checks the wide edition's pictures at each stage: painted from files, staged on the detected
// mode's screen, captured into buffers, and put back after the switch to mode 0. The fixture
// writes its own tile and car files and readies the graphics and tile buffers, but leaves loading
// to the tests, so each starts before anything is staged. The expected pictures come from the
// screen model and are compared over the whole surface, so a stray pixel anywhere fails.
class WidePictures : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(wideEdition);
        writeFixtureTiles('c');
        writeFixtureCars();
        answers.weather = 'c';
        initGraph();
        allocateTileBuffers();
    }
};

TEST_F(WidePictures, EveryByteBecomesTwoPixelsSideBySide) {
    std::vector<std::uint8_t> tile(1600, 0);
    for (int k = 0; k < 40; ++k) tile[static_cast<std::size_t>(k)] = 15;
    // The file runs down each column in turn, so byte 41 = 1 * 40 + 1 is column 1, row 1. Painted
    // at (100, 200) with doubled columns, it lands on x 102 and 103, y 201.
    tile[41] = 9;  // file column 1, row 1
    writeFile("stripe.ksp", tile);
    loadTilePicture(100, 200, "stripe.ksp");
    std::vector<std::uint8_t> car(900, 0);
    // 899 = 29 * 30 + 29, so at (300, 400) the dot is expected at x 300 + 2 * 29 = 358 and 359, y
    // 429.
    car[899] = 3;  // last column, bottom row
    writeFile("dot.ksp", car);
    loadCarPicture(300, 400, "dot.ksp");
    Image expected = model::blank(640, 480);
    for (int y = 200; y < 240; ++y) expected.at(100, y) = expected.at(101, y) = 15;
    expected.at(102, 201) = expected.at(103, 201) = 9;
    expected.at(358, 429) = expected.at(359, 429) = 3;
    EXPECT_TRUE(model::screenShows(expected));
}

// The staging places of the detected mode: tiles 90 apart in two rows, cars at 0, 70, 150, 230.
Image wideStaging() {
    Image img = model::blank(640, 480);
    constexpr int tileX[11] = {0, 90, 180, 270, 360, 450, 0, 90, 180, 270, 360};
    // The first six codes go in the top row and the other five at y 50: k = 7 is code 10 at (90,
    // 50).
    for (int k = 0; k < 11; ++k) model::paintTile(img, model::pictureCodes[k], tileX[k], k < 6 ? 0 : 50, 2);
    constexpr int carX[4] = {0, 70, 150, 230};
    for (int set = 1; set <= 3; ++set)
        for (int h = 0; h < 4; ++h) model::paintCar(img, set, 2 * h, carX[h], 250 + 50 * set, 2);
    return img;
}

TEST_F(WidePictures, StagedInTheDetectedMode) {
    loadPictures();
    EXPECT_TRUE(model::screenShows(wideStaging()));
}

TEST_F(WidePictures, BuffersAndCapturesOfDoubledPictures) {
    for (int code = 0; code < 16; ++code) {
        // Codes 6 to 9 and 15 have no picture and must keep empty buffers. The sizes are checked
        // before loadPictures, so they are those SetUp allocated.
        const bool hasPicture = code <= 5 || (code >= 10 && code <= 14);
        EXPECT_EQ(pictures.tileImages[code].bytes.size(),
                  hasPicture ? static_cast<std::size_t>(imageSize(0, 0, 41, 81)) : 0u)
            << "code " << code;
    }
    loadPictures();
    for (int k = 0; k < 11; ++k) {
        const int code = model::pictureCodes[k];
        SCOPED_TRACE("tile " + std::to_string(code));
        const PictureBuffer& buf = pictures.tileImages[code];
        EXPECT_EQ(model::capturedWidth(buf), 80);
        EXPECT_EQ(model::capturedHeight(buf), 40);
        // Wipes the staged pictures, so that only what putImage draws from the buffer can match.
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
        putImage(200, 100, buf);
        Image expected = model::blank(640, 480);
        model::paintTile(expected, code, 200, 100, 2);
        EXPECT_TRUE(model::screenShows(expected));
    }
    for (int set = 1; set <= 3; ++set)
        for (int h = 0; h < 8; h += 2) {
            SCOPED_TRACE("car set " + std::to_string(set) + " heading " + std::to_string(h));
            const PictureBuffer& buf = pictures.carSprites[set][h];
            EXPECT_EQ(buf.bytes.size(), static_cast<std::size_t>(imageSize(0, 0, 59, 29)));
            EXPECT_EQ(model::capturedWidth(buf), 60);
            EXPECT_EQ(model::capturedHeight(buf), 30);
            std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
            putImage(200, 100, buf);
            Image expected = model::blank(640, 480);
            model::paintCar(expected, set, h, 200, 100, 2);
            EXPECT_TRUE(model::screenShows(expected));
        }
}

TEST_F(WidePictures, ModeZeroClearsTheStagedPictures) {
    loadPictures();
    setGraphMode(0);
    // The visible height is 200, yet the surface compared next has 240 rows: the last 40 are the
    // hidden strip, and they must be blank too.
    EXPECT_EQ(screen.height, 200);
    EXPECT_TRUE(model::screenShows(model::blank(640, 240)));
    // Pictures captured before the switch are put unchanged after it, the hidden strip included.
    putImage(0, 200, pictures.tileImages[13]);
    Image expected = model::blank(640, 240);
    model::paintTile(expected, 13, 0, 200, 2);
    EXPECT_TRUE(model::screenShows(expected));
}

}  // namespace
