// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the split screen's pictures: column-major files painted on the staging area, the
// captures taken from it, and the run-time errors of missing and short files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/answers.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

// The 23 pictures in loading order: file name (after the weather letter for tiles), staging
// place, and the tile code or car set and heading it shows.
struct Staged {
    const char* file;
    bool tile;
    int x, y;
    int code;          // tiles
    int set, heading;  // cars
};
constexpr Staged staging[23] = {
    {"road.ksp", true, 0, 0, 0, 0, 0},       {"grass.ksp", true, 60, 0, 1, 0, 0},
    {"sand.ksp", true, 120, 0, 2, 0, 0},     {"hlina.ksp", true, 180, 0, 3, 0, 0},
    {"water2.ksp", true, 230, 0, 4, 0, 0},   {"jump.ksp", true, 280, 0, 5, 0, 0},
    {"whole.ksp", true, 0, 50, 12, 0, 0},    {"tree.ksp", true, 60, 50, 10, 0, 0},
    {"tree2.ksp", true, 120, 50, 13, 0, 0},  {"tree3.ksp", true, 180, 50, 14, 0, 0},
    {"water1.ksp", true, 230, 50, 11, 0, 0}, {"car0.ksp", false, 0, 300, 0, 1, 0},
    {"car2.ksp", false, 50, 300, 0, 1, 2},   {"car4.ksp", false, 100, 300, 0, 1, 4},
    {"car6.ksp", false, 150, 300, 0, 1, 6},  {"car00.ksp", false, 0, 350, 0, 2, 0},
    {"car02.ksp", false, 50, 350, 0, 2, 2},  {"car04.ksp", false, 100, 350, 0, 2, 4},
    {"car06.ksp", false, 150, 350, 0, 2, 6}, {"car10.ksp", false, 0, 400, 0, 3, 0},
    {"car12.ksp", false, 50, 400, 0, 3, 2},  {"car14.ksp", false, 100, 400, 0, 3, 4},
    {"car16.ksp", false, 150, 400, 0, 3, 6},
};

std::string fileOf(const Staged& s, char weather) { return s.tile ? std::string(1, weather) + s.file : s.file; }

// The screen after the first `count` pictures were painted, nothing else drawn.
Image stagedScreen(int count) {
    Image img = model::blank(640, 480);
    for (int k = 0; k < count; ++k) {
        const Staged& s = staging[k];
        if (s.tile)
            model::paintTile(img, s.code, s.x, s.y, 1);
        else
            model::paintCar(img, s.set, s.heading, s.x, s.y, 1);
    }
    return img;
}

class PictureLoading : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        resetForEdition(splitEdition);
        writeFixtureTiles('s');
        writeFixtureCars();
        answers.weather = 's';
        initGraph();
        allocateTileBuffers();
    }
};

TEST_F(PictureLoading, FirstFortyBytesAreTheLeftColumnTopToBottom) {
    std::vector<std::uint8_t> bytes(1600, 0);
    for (int k = 0; k < 40; ++k) bytes[static_cast<std::size_t>(k)] = 15;
    bytes[40] = 9;  // file column 1, row 0
    bytes[79] = 4;  // file column 1, row 39
    writeFile("stripe.ksp", bytes);
    loadTilePicture(100, 200, "stripe.ksp");
    Image expected = model::blank(640, 480);
    for (int y = 200; y < 240; ++y) expected.at(100, y) = 15;
    expected.at(101, 200) = 9;
    expected.at(101, 239) = 4;
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_F(PictureLoading, CarFilesAreColumnMajorToo) {
    std::vector<std::uint8_t> bytes(900, 0);
    for (int k = 0; k < 30; ++k) bytes[static_cast<std::size_t>(k)] = 15;
    bytes[899] = 3;  // last column, bottom row
    writeFile("carx.ksp", bytes);
    loadCarPicture(7, 440, "carx.ksp");
    Image expected = model::blank(640, 480);
    for (int y = 440; y < 470; ++y) expected.at(7, y) = 15;
    expected.at(36, 469) = 3;
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_F(PictureLoading, EveryPictureAtItsStagingPlace) {
    loadPictures();
    EXPECT_TRUE(model::screenShows(stagedScreen(23)));
}

// Each capture must be exactly the painted square: put back on a clean screen, the buffer
// shows the file's picture with its white first column at the left edge.
TEST_F(PictureLoading, CapturesHoldExactlyThePaintedPictures) {
    loadPictures();
    for (const Staged& s : staging) {
        SCOPED_TRACE(s.file);
        const PictureBuffer& buf = s.tile ? pictures.tileImages[s.code] : pictures.carSprites[s.set][s.heading];
        const int side = s.tile ? 40 : 30;
        EXPECT_EQ(model::capturedWidth(buf), side);
        EXPECT_EQ(model::capturedHeight(buf), side);
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
        putImage(300, 150, buf);
        Image expected = model::blank(640, 480);
        if (s.tile)
            model::paintTile(expected, s.code, 300, 150, 1);
        else
            model::paintCar(expected, s.set, s.heading, 300, 150, 1);
        EXPECT_TRUE(model::screenShows(expected));
    }
}

TEST_F(PictureLoading, OddHeadingSlotsStayEmpty) {
    loadPictures();
    for (int set = 1; set <= 3; ++set)
        for (int h = 1; h < 8; h += 2) EXPECT_TRUE(pictures.carSprites[set][h].bytes.empty()) << set << "/" << h;
}

TEST_F(PictureLoading, WeatherLetterChoosesTheTileSet) {
    writeFixtureTiles('w');
    // The w set's road differs from the s set's: its second column is white too.
    std::vector<std::uint8_t> road(1600, fixtureTileColour(0));
    for (int k = 0; k < 80; ++k) road[static_cast<std::size_t>(k)] = 15;
    writeFile("wroad.ksp", road);
    answers.weather = 'w';
    loadPictures();
    Image expected = stagedScreen(23);
    for (int y = 0; y < 40; ++y) expected.at(1, y) = 15;
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_F(PictureLoading, LongerFileUsesItsFirstBytes) {
    std::vector<std::uint8_t> tile = readFile("sjump.ksp");
    tile.resize(2000, 13);
    writeFile("sjump.ksp", tile);
    std::vector<std::uint8_t> car = readFile("car14.ksp");
    car.resize(1000, 13);
    writeFile("car14.ksp", car);
    loadPictures();
    EXPECT_TRUE(model::screenShows(stagedScreen(23)));
}

TEST_F(PictureLoading, ByteAboveFifteenShowsItsLowFourBits) {
    std::vector<std::uint8_t> bytes(1600, 0x1E);
    bytes[0] = 0xFF;
    bytes[1] = 0x10;
    writeFile("sroad.ksp", bytes);
    loadPictures();
    Image expected = stagedScreen(23);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) expected.at(x, y) = 14;
    expected.at(0, 0) = 15;
    expected.at(0, 1) = 0;
    EXPECT_TRUE(model::screenShows(expected));
}

// Codes without a picture get our own: a magenta frame and cross on black, never leftovers.
TEST_F(PictureLoading, CodesWithoutPictureShowTheNoTilePicture) {
    loadPictures();
    for (int code : {6, 7, 8, 9, 15}) {
        SCOPED_TRACE(code);
        std::fill(screen.pixels.begin(), screen.pixels.end(), 7);
        putImage(200, 100, pictures.tileImages[code]);
        bool onlyBlackAndMagenta = true;
        for (int x = 200; x < 240; ++x)
            for (int y = 100; y < 140; ++y) onlyBlackAndMagenta &= getPixel(x, y) == 0 || getPixel(x, y) == 13;
        EXPECT_TRUE(onlyBlackAndMagenta);
        EXPECT_EQ(getPixel(200, 100), 13);  // the frame
        EXPECT_EQ(getPixel(239, 139), 13);
        EXPECT_EQ(getPixel(220, 120), 13);  // the cross
        EXPECT_EQ(getPixel(205, 120), 0);
        EXPECT_EQ(getPixel(240, 140), 7);  // 40 x 40, like every tile
        EXPECT_EQ(getPixel(199, 99), 7);
    }
}

// A file that cannot be read ends the program; every picture before it is on the screen. The
// check runs in the dying process, as it exits.
int paintedBeforeFailure = 0;
void reportStaging() {
    const bool painted = model::screenShows(stagedScreen(paintedBeforeFailure));
    std::fprintf(stderr, "\nstaging %s\n", painted ? "as expected" : "differs");
}

struct BadFile {
    int index;  // in loading order
    int size;   // bytes left in the file, -1: no file
    int exitCode;
};
constexpr BadFile badFiles[] = {
    {0, -1, 2}, {7, -1, 2}, {11, -1, 2}, {22, -1, 2}, {4, 1599, 100}, {10, 0, 100}, {17, 899, 100}, {22, 899, 100},
};

using PictureLoadingDeathTest = PictureLoading;

TEST_F(PictureLoadingDeathTest, MissingOrShortFileIsARunTimeError) {
    for (const BadFile& bad : badFiles) {
        const std::string name = fileOf(staging[bad.index], 's');
        SCOPED_TRACE(name + " with " + std::to_string(bad.size) + " bytes");
        writeFixtureTiles('s');
        writeFixtureCars();
        if (bad.size < 0) {
            std::remove(name.c_str());
        } else {
            std::vector<std::uint8_t> bytes = readFile(name);
            bytes.resize(static_cast<std::size_t>(bad.size));
            writeFile(name, bytes);
        }
        paintedBeforeFailure = bad.index;
        const std::string pattern =
            "Runtime error " + std::to_string(bad.exitCode) + " .*" + name + ".*staging as expected";
        EXPECT_EXIT(
            {
                std::atexit(reportStaging);
                loadPictures();
            },
            ::testing::ExitedWithCode(bad.exitCode), pattern);
    }
}

TEST_F(PictureLoadingDeathTest, CarFilesHaveNoWeatherPrefix) {
    // Only the w tiles exist; with weather w the first missing file is a car, under its bare name.
    writeFixtureTiles('w');
    std::remove("car0.ksp");
    answers.weather = 'w';
    EXPECT_EXIT(loadPictures(), ::testing::ExitedWithCode(2), "Runtime error 2 .*\"car0.ksp\"");
    answers.weather = 'o';
    EXPECT_EXIT(loadPictures(), ::testing::ExitedWithCode(2), "Runtime error 2 .*\"oroad.ksp\"");
}

}  // namespace
