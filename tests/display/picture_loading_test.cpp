// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the pictures of both programs: column-major files painted on the staging area (in
// solorace every file byte as two pixels side by side), the captures taken from it, and the
// run-time errors of missing and short files; solorace's switch to mode 0 that clears them away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/answers.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

// A picture in loading order: file name (after the weather letter for tiles), staging place,
// and the tile code or car set and heading it shows.
struct Staged {
    const char* file;
    bool tile;
    int x, y;
    int code;          // tiles
    int set, heading;  // cars
};

// Each program's pictures, written out by hand.
struct PictureCase {
    const Edition* ed;
    char weather;           // of the fixture tiles the set-up writes
    int pixelWidth;         // screen pixels a file byte becomes
    int tileBufferRect[2];  // right and bottom of the rectangle a tile buffer is sized for
    bool buffersForCodesWithoutPicture;
    int carBufferRect[2];
    Staged staging[23];
};

// The staging area of the split screen.
const PictureCase split = {
    &splitEdition,
    's',
    1,
    {41, 41},
    true,
    {29, 29},
    {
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
    },
};

// The staging places of the wide edition's detected mode: tiles 90 apart in two rows, cars at
// 0, 70, 150, 230; its tile buffers (42 x 82) hold more than an 80 x 40 tile.
const PictureCase wide = {
    &wideEdition,
    'c',
    2,
    {41, 81},
    false,
    {59, 29},
    {
        {"road.ksp", true, 0, 0, 0, 0, 0},       {"grass.ksp", true, 90, 0, 1, 0, 0},
        {"sand.ksp", true, 180, 0, 2, 0, 0},     {"hlina.ksp", true, 270, 0, 3, 0, 0},
        {"water2.ksp", true, 360, 0, 4, 0, 0},   {"jump.ksp", true, 450, 0, 5, 0, 0},
        {"whole.ksp", true, 0, 50, 12, 0, 0},    {"tree.ksp", true, 90, 50, 10, 0, 0},
        {"tree2.ksp", true, 180, 50, 13, 0, 0},  {"tree3.ksp", true, 270, 50, 14, 0, 0},
        {"water1.ksp", true, 360, 50, 11, 0, 0}, {"car0.ksp", false, 0, 300, 0, 1, 0},
        {"car2.ksp", false, 70, 300, 0, 1, 2},   {"car4.ksp", false, 150, 300, 0, 1, 4},
        {"car6.ksp", false, 230, 300, 0, 1, 6},  {"car00.ksp", false, 0, 350, 0, 2, 0},
        {"car02.ksp", false, 70, 350, 0, 2, 2},  {"car04.ksp", false, 150, 350, 0, 2, 4},
        {"car06.ksp", false, 230, 350, 0, 2, 6}, {"car10.ksp", false, 0, 400, 0, 3, 0},
        {"car12.ksp", false, 70, 400, 0, 3, 2},  {"car14.ksp", false, 150, 400, 0, 3, 4},
        {"car16.ksp", false, 230, 400, 0, 3, 6},
    },
};

std::string fileOf(const Staged& s, char weather) { return s.tile ? std::string(1, weather) + s.file : s.file; }

// The screen after the first `count` pictures were painted, nothing else drawn.
Image stagedScreen(const PictureCase& c, int count) {
    Image img = model::blank(640, 480);
    for (int k = 0; k < count; ++k) {
        const Staged& s = c.staging[k];
        if (s.tile)
            model::paintTile(img, s.code, s.x, s.y, c.pixelWidth);
        else
            model::paintCar(img, s.set, s.heading, s.x, s.y, c.pixelWidth);
    }
    return img;
}

// A file byte of column col, row row, of a picture painted at (x, y).
void paintFileByte(Image& img, const PictureCase& c, int x, int y, int col, int row, int colour) {
    for (int k = 0; k < c.pixelWidth; ++k)
        img.at(x + c.pixelWidth * col + k, y + row) = static_cast<std::uint8_t>(colour);
}

void setUpPictures(const Edition& ed, char weather) {
    resetForEdition(ed);
    writeFixtureTiles(weather);
    writeFixtureCars();
    answers.weather = weather;
    initGraph();
    allocateTileBuffers();
}

class PictureLoading : public ::testing::TestWithParam<const PictureCase*> {
protected:
    TempDir dir;
    const PictureCase& c = *GetParam();
    void SetUp() override { setUpPictures(*c.ed, c.weather); }
};

TEST_P(PictureLoading, TileFilesAreColumnMajorTheFirstFortyBytesTheLeftColumn) {
    std::vector<std::uint8_t> bytes(1600, 0);
    for (int k = 0; k < 40; ++k) bytes[static_cast<std::size_t>(k)] = 15;
    bytes[40] = 9;  // file column 1, row 0
    bytes[41] = 9;  // file column 1, row 1
    bytes[79] = 4;  // file column 1, row 39
    writeFile("stripe.ksp", bytes);
    loadTilePicture(100, 200, "stripe.ksp");
    Image expected = model::blank(640, 480);
    for (int row = 0; row < 40; ++row) paintFileByte(expected, c, 100, 200, 0, row, 15);
    paintFileByte(expected, c, 100, 200, 1, 0, 9);
    paintFileByte(expected, c, 100, 200, 1, 1, 9);
    paintFileByte(expected, c, 100, 200, 1, 39, 4);
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_P(PictureLoading, CarFilesAreColumnMajorToo) {
    std::vector<std::uint8_t> bytes(900, 0);
    for (int k = 0; k < 30; ++k) bytes[static_cast<std::size_t>(k)] = 15;
    bytes[899] = 3;  // last column, bottom row
    writeFile("carx.ksp", bytes);
    loadCarPicture(7, 440, "carx.ksp");
    Image expected = model::blank(640, 480);
    for (int row = 0; row < 30; ++row) paintFileByte(expected, c, 7, 440, 0, row, 15);
    paintFileByte(expected, c, 7, 440, 29, 29, 3);
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_P(PictureLoading, EveryPictureAtItsStagingPlace) {
    loadPictures(answers.weather);
    EXPECT_TRUE(model::screenShows(stagedScreen(c, 23)));
}

TEST_P(PictureLoading, TileBuffersBeforeLoading) {
    for (int code = 0; code < 16; ++code) {
        const bool hasPicture = code <= 5 || (code >= 10 && code <= 14);
        EXPECT_EQ(pictures.tileImages[code].bytes.size(),
                  hasPicture || c.buffersForCodesWithoutPicture
                      ? static_cast<std::size_t>(imageSize(0, 0, c.tileBufferRect[0], c.tileBufferRect[1]))
                      : 0u)
            << "code " << code;
    }
}

// Each capture must be exactly the painted picture: put back on a clean screen, the buffer
// shows the file's picture with its white first column at the left edge.
TEST_P(PictureLoading, CapturesHoldExactlyThePaintedPictures) {
    loadPictures(answers.weather);
    for (const Staged& s : c.staging) {
        SCOPED_TRACE(s.file);
        const PictureBuffer& buf = s.tile ? pictures.tileImages[s.code] : pictures.carSprites[s.set][s.heading];
        const int side = s.tile ? 40 : 30;
        EXPECT_EQ(model::capturedWidth(buf), side * c.pixelWidth);
        EXPECT_EQ(model::capturedHeight(buf), side);
        if (!s.tile) {
            EXPECT_EQ(buf.bytes.size(),
                      static_cast<std::size_t>(imageSize(0, 0, c.carBufferRect[0], c.carBufferRect[1])));
        }
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
        putImage(300, 150, buf);
        Image expected = model::blank(640, 480);
        if (s.tile)
            model::paintTile(expected, s.code, 300, 150, c.pixelWidth);
        else
            model::paintCar(expected, s.set, s.heading, 300, 150, c.pixelWidth);
        EXPECT_TRUE(model::screenShows(expected));
    }
}

TEST_P(PictureLoading, OddHeadingSlotsStayEmpty) {
    loadPictures(answers.weather);
    for (int set = 1; set <= 3; ++set)
        for (int h = 1; h < 8; h += 2) EXPECT_TRUE(pictures.carSprites[set][h].bytes.empty()) << set << "/" << h;
}

TEST_P(PictureLoading, WeatherLetterChoosesTheTileSet) {
    writeFixtureTiles('w');
    // The w set's road differs from the others: its second column is white too.
    std::vector<std::uint8_t> road(1600, fixtureTileColour(0));
    for (int k = 0; k < 80; ++k) road[static_cast<std::size_t>(k)] = 15;
    writeFile("wroad.ksp", road);
    loadPictures('w');
    Image expected = stagedScreen(c, 23);
    for (int y = 0; y < 40; ++y) paintFileByte(expected, c, 0, 0, 1, y, 15);
    EXPECT_TRUE(model::screenShows(expected));
}

TEST_P(PictureLoading, LongerFileUsesItsFirstBytes) {
    const std::string jump = std::string(1, c.weather) + "jump.ksp";
    std::vector<std::uint8_t> tile = readFile(jump);
    tile.resize(2000, 13);
    writeFile(jump, tile);
    std::vector<std::uint8_t> car = readFile("car14.ksp");
    car.resize(1000, 13);
    writeFile("car14.ksp", car);
    loadPictures(answers.weather);
    EXPECT_TRUE(model::screenShows(stagedScreen(c, 23)));
}

TEST_P(PictureLoading, ByteAboveFifteenShowsItsLowFourBits) {
    std::vector<std::uint8_t> bytes(1600, 0x1E);
    bytes[0] = 0xFF;
    bytes[1] = 0x10;
    writeFile(std::string(1, c.weather) + "road.ksp", bytes);
    loadPictures(answers.weather);
    Image expected = stagedScreen(c, 23);
    for (int col = 0; col < 40; ++col)
        for (int row = 0; row < 40; ++row) paintFileByte(expected, c, 0, 0, col, row, 14);
    paintFileByte(expected, c, 0, 0, 0, 0, 15);
    paintFileByte(expected, c, 0, 0, 0, 1, 0);
    EXPECT_TRUE(model::screenShows(expected));
}

// A file that cannot be read ends the program; every picture before it is on the screen. The
// check runs in the dying process, as it exits.
const PictureCase* dyingCase = nullptr;
int paintedBeforeFailure = 0;
void reportStaging() {
    const bool painted = model::screenShows(stagedScreen(*dyingCase, paintedBeforeFailure));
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

TEST_P(PictureLoadingDeathTest, MissingOrShortFileIsARunTimeError) {
    for (const BadFile& bad : badFiles) {
        const std::string name = fileOf(c.staging[bad.index], c.weather);
        SCOPED_TRACE(name + " with " + std::to_string(bad.size) + " bytes");
        writeFixtureTiles(c.weather);
        writeFixtureCars();
        if (bad.size < 0) {
            std::remove(name.c_str());
        } else {
            std::vector<std::uint8_t> bytes = readFile(name);
            bytes.resize(static_cast<std::size_t>(bad.size));
            writeFile(name, bytes);
        }
        dyingCase = &c;
        paintedBeforeFailure = bad.index;
        const std::string pattern =
            "Runtime error " + std::to_string(bad.exitCode) + " .*" + name + ".*staging as expected";
        EXPECT_EXIT(
            {
                std::atexit(reportStaging);
                loadPictures(answers.weather);
            },
            ::testing::ExitedWithCode(bad.exitCode), pattern);
    }
}

TEST_P(PictureLoadingDeathTest, CarFilesHaveNoWeatherPrefix) {
    // Only the w tiles exist besides the set-up's; with weather w the first missing file is a
    // car, under its bare name.
    writeFixtureTiles('w');
    std::remove("car0.ksp");
    EXPECT_EXIT(loadPictures('w'), ::testing::ExitedWithCode(2), "Runtime error 2 .*\"car0.ksp\"");
    EXPECT_EXIT(loadPictures('o'), ::testing::ExitedWithCode(2), "Runtime error 2 .*\"oroad.ksp\"");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PictureLoading, ::testing::Values(&split, &wide), programOf);
INSTANTIATE_TEST_SUITE_P(BothPrograms, PictureLoadingDeathTest, ::testing::Values(&split, &wide), programOf);

// duorace gives the codes without a picture our own: a magenta frame and cross on black, never
// leftovers. (solorace has no buffers for them; its views draw the same picture.)
class SplitPictures : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { setUpPictures(splitEdition, 's'); }
};

TEST_F(SplitPictures, CodesWithoutPictureShowTheNoTilePicture) {
    loadPictures(answers.weather);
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

// solorace switches to mode 0 after loading, which clears the staging area.
class WidePictures : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { setUpPictures(wideEdition, 'c'); }
};

TEST_F(WidePictures, ModeZeroClearsTheStagedPictures) {
    loadPictures(answers.weather);
    setGraphMode(0);
    EXPECT_EQ(screen.height, 200);
    EXPECT_TRUE(model::screenShows(model::blank(640, 240)));
    // Pictures captured before the switch are put unchanged after it, the hidden strip included.
    putImage(0, 200, pictures.tileImages[13]);
    Image expected = model::blank(640, 240);
    model::paintTile(expected, 13, 0, 200, 2);
    EXPECT_TRUE(model::screenShows(expected));
}

}  // namespace
