// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped pictures: sizes, colours, and cars whose four headings are turns of one drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/picture_names.h"
#include "support/fixtures.h"
#include "tools/picture_text.h"

namespace {

const std::string gamedata = std::string(DUORACE_BUILD_DIR) + "/gamedata/";

std::vector<std::uint8_t> load(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    readBinaryFile(gamedata + name, bytes);
    return bytes;
}

TEST(ShippedPictures, TilesAre40By40InTheSixteenColours) {
    for (const char* weather : {"s", "w", "o", "c"})
        for (const TilePicture& tile : tilePictures) {
            const std::string name = std::string(weather) + tile.name + ".ksp";
            SCOPED_TRACE(name);
            const auto bytes = load(name);
            ASSERT_EQ(bytes.size(), 1600u);
            for (std::uint8_t b : bytes) ASSERT_LE(b, 15);
        }
}

TEST(ShippedPictures, WeathersLookDifferent) {
    for (const TilePicture& tile : tilePictures)
        for (const char* a : {"s", "w", "o", "c"})
            for (const char* b : {"s", "w", "o", "c"})
                if (std::string(a) < b) {
                    SCOPED_TRACE(std::string(tile.name) + " " + a + " " + b);
                    EXPECT_TRUE(load(a + std::string(tile.name) + ".ksp") != load(b + std::string(tile.name) + ".ksp"))
                        << "the same picture in two weathers";
                }
}

// Pixel (column, row) of an n x n .ksp: the file runs column by column.
std::uint8_t pixel(const std::vector<std::uint8_t>& ksp, int n, int column, int row) {
    return ksp[static_cast<std::size_t>(column * n + row)];
}

TEST(ShippedPictures, CarsAreFourTurnsOfOneDrawing) {
    constexpr int n = 30;
    for (const char* set : carPicturePrefixes) {
        SCOPED_TRACE(set);
        std::vector<std::uint8_t> heading[4];
        for (int h = 0; h < 4; ++h) {
            heading[h] = load(std::string(set) + std::to_string(2 * h) + ".ksp");
            ASSERT_EQ(heading[h].size(), 900u);
            for (std::uint8_t b : heading[h]) ASSERT_LE(b, 15);
        }
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) EXPECT_NE(heading[a], heading[b]) << "headings " << 2 * a << ", " << 2 * b;
        // A quarter turn clockwise takes the north picture's top row to the east picture's
        // right column: east(c, r) = north(r, n - 1 - c).
        for (int h = 1; h < 4; ++h)
            for (int c = 0; c < n; ++c)
                for (int r = 0; r < n; ++r)
                    ASSERT_EQ(pixel(heading[h], n, c, r), pixel(heading[h - 1], n, r, n - 1 - c))
                        << "heading " << 2 * h << " at " << c << "," << r;
    }
}

TEST(ShippedPictures, CarsKeepAMarginAndDiffer) {
    // The picture covers the cell under the car: its outer ring is one background colour,
    // and the three sets are told apart.
    constexpr int n = 30;
    std::vector<std::uint8_t> north[3];
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(carPicturePrefixes[s]);
        north[s] = load(std::string(carPicturePrefixes[s]) + "0.ksp");
        ASSERT_EQ(north[s].size(), 900u);
        const std::uint8_t background = pixel(north[s], n, 0, 0);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(pixel(north[s], n, k, 0), background);
            EXPECT_EQ(pixel(north[s], n, k, n - 1), background);
            EXPECT_EQ(pixel(north[s], n, 0, k), background);
            EXPECT_EQ(pixel(north[s], n, n - 1, k), background);
        }
    }
    EXPECT_NE(north[0], north[1]);
    EXPECT_NE(north[1], north[2]);
    EXPECT_NE(north[0], north[2]);
}

TEST(PictureConverter, PngRoundTripKeepsEveryPixel) {
    // An artist's round trip through a PNG gives back the same file, for a tile and a car;
    // the PNG shows the picture upright (the car's headlights in its top rows).
    const std::string tool = std::string(DUORACE_BUILD_DIR) + "/tools/duorace-kspconvert";
    for (const char* name : {"stree2.ksp", "car12.ksp"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        ASSERT_EQ(std::system((tool + " ksp2png " + gamedata + name + " p.png").c_str()), 0);
        ASSERT_EQ(std::system((tool + " png2ksp p.png back.ksp").c_str()), 0);
        EXPECT_TRUE(readFile("back.ksp") == load(name));
    }
    TempDir dir;
    std::string text;
    for (int r = 0; r < 30; ++r) text += (r < 3 ? std::string(30, 'e') : std::string(30, '8')) + "\n";
    writeFile("top.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(std::system((tool + " text2ksp top.txt top.ksp --turn 1").c_str()), 0);
    const auto east = readFile("top.ksp");
    ASSERT_EQ(east.size(), 900u);
    // Turned a quarter clockwise, the top rows are the right columns: the last 90 bytes.
    for (int k = 0; k < 900; ++k) ASSERT_EQ(east[static_cast<std::size_t>(k)], k >= 810 ? 14 : 8) << k;
}

TEST(PictureText, RowsBecomeColumnsOfTheFile) {
    // A text picture whose left column is f becomes a file whose first 40 bytes are 15: the
    // white stripe down the tile's left edge.
    std::string text;
    for (int r = 0; r < 40; ++r) text += "f" + std::string(39, '0') + "\n";
    Picture p;
    std::string error;
    ASSERT_TRUE(parsePictureText(text, p, error)) << error;
    const auto ksp = encodeKsp(p);
    ASSERT_EQ(ksp.size(), 1600u);
    for (int k = 0; k < 1600; ++k) ASSERT_EQ(ksp[static_cast<std::size_t>(k)], k < 40 ? 15 : 0) << k;
    Picture back;
    ASSERT_TRUE(decodeKsp(ksp, 0, back, error));
    EXPECT_EQ(formatPictureText(back), text);
}

TEST(PictureText, RefusesMalformedPictures) {
    const std::string row30 = std::string(30, '1') + "\n";
    std::string good;
    for (int r = 0; r < 30; ++r) good += row30;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"29 rows", good.substr(row30.size())},
        {"a short row", std::string(29, '1') + "\n" + good.substr(row30.size())},
        {"a letter past f", "g" + good.substr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string error;
        EXPECT_FALSE(parsePictureText(c.text, p, error));
        EXPECT_FALSE(error.empty());
    }
    Picture p;
    std::string error;
    EXPECT_TRUE(parsePictureText("# a comment\n" + good, p, error)) << error;
}

}  // namespace
