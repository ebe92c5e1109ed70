// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of the 16 colours: the exact RGB of the default palette, scaling, the screenshot's
// size in both modes, and pictures that are refused.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "support/fixtures.h"

namespace {

// Decodes a PNG to 0xRRGGBB values with libpng alone, so the palette is checked against the
// numbers below and not against itself.
std::vector<std::uint32_t> decodeRgb(const std::string& path, int& width, int& height) {
    // libpng's simplified API needs the struct zeroed and its version set before the first call;
    // otherwise the read is refused.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Set before anything can fail, so a picture that does not decode comes back as 0 x 0 with an
    // empty vector.
    width = height = 0;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format is chosen after the header is read and before the buffer is sized: PNG_IMAGE_SIZE
    // counts three bytes a pixel from it, and the finishing call converts to it whatever the file
    // stores.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.push_back(static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    return out;
}

// Indexed by colour number. Entry 6 is 0xAA5500, with half the green that the pattern of its
// neighbours would give.
constexpr std::uint32_t paletteRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace

TEST(PngFile, SixteenColoursInTheExactDefaultPalette) {
    TempDir dir;
    std::vector<std::uint8_t> pixels(16);
    // Pixel x holds colour x, so a single row covers the whole palette and a wrong entry shows up
    // at its own number.
    for (int c = 0; c < 16; ++c) pixels[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    ASSERT_TRUE(writePng("p.png", 16, 1, pixels.data()));
    int w = 0, h = 0;
    const auto rgb = decodeRgb("p.png", w, h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 1);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(rgb[static_cast<std::size_t>(c)], paletteRgb[c]) << "colour " << c;

    // And back to the colour numbers.
    std::vector<std::uint8_t> back;
    std::string error;
    ASSERT_TRUE(readPng("p.png", w, h, back, error)) << error;
    EXPECT_EQ(back, pixels);
}

TEST(PngFile, EachPixelBecomesScaleXByScaleYPixels) {
    TempDir dir;
    const std::uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    ASSERT_TRUE(writePng("s.png", 3, 2, pixels, 2, 3));
    int w = 0, h = 0;
    const auto rgb = decodeRgb("s.png", w, h);
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 6);
    // Dividing by the scales leads back to the source pixel: x = 5, y = 4 gives (4 / 3) * 3 + 5 /
    // 2 = 5, which holds colour 6. Unequal scales and sides would expose swapped axes.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rgb[static_cast<std::size_t>(y * 6 + x)], paletteRgb[pixels[(y / 3) * 3 + x / 2]])
                << x << "," << y;
}

TEST(PngFile, PictureWithAColourOutsideThePaletteIsRefused) {
    TempDir dir;
    const std::uint32_t odd[4] = {0x000000, 0x0000AA, 0x123456, 0xFFFFFF};
    std::vector<png_byte> rgb;
    // Red goes first, as PNG_FORMAT_RGB expects; the cast keeps the low eight bits, so 0x123456
    // gives 0x12, 0x34, 0x56.
    for (std::uint32_t c : odd) {
        rgb.push_back(static_cast<png_byte>(c >> 16));
        rgb.push_back(static_cast<png_byte>(c >> 8));
        rgb.push_back(static_cast<png_byte>(c));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, "odd.png", 0, rgb.data(), 0, nullptr));
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    EXPECT_FALSE(readPng("odd.png", w, h, pixels, error));
    // The message must name the offending pixel as x,y: the third value of a picture two wide lies
    // at column 0, row 1.
    EXPECT_NE(error.find("0,1"), std::string::npos) << error;
    writeFile("junk.png", {1, 2, 3});
    EXPECT_FALSE(readPng("junk.png", w, h, pixels, error));
    EXPECT_FALSE(readPng("none.png", w, h, pixels, error));
}

TEST(PngFile, FailedWriteLeavesNoFile) {
    TempDir dir;
    const std::uint8_t pixel = 3;
    EXPECT_FALSE(writePng("no-such-folder/p.png", 1, 1, &pixel));
    EXPECT_FALSE(writePng("zero.png", 0, 1, &pixel));
    EXPECT_FALSE(std::filesystem::exists("zero.png"));
    // Neither the final name nor the temporary one may be left behind.
    EXPECT_FALSE(std::filesystem::exists("zero.png.tmp"));
}

TEST(PngFile, ScreenshotIsTheVisibleScreenOfEitherMode) {
    TempDir dir;
    resetGraphics();
    resetBackend();
    initGraph();
    // The bottom right corner is the last pixel of the picture, so rgb.back() below finds it only
    // if the full 640 x 480 was written.
    putPixel(639, 479, 14);
    ASSERT_TRUE(writeScreenshot("big.png"));
    int w = 0, h = 0;
    auto rgb = decodeRgb("big.png", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    ASSERT_EQ(rgb.size(), 640u * 480u);
    EXPECT_EQ(rgb.back(), 0xFFFF55u);

    // Mode 0: 200 visible rows; the hidden strip below them is not in the picture.
    setGraphMode(0);
    putPixel(5, 199, 12);
    // Row 200 is the first hidden one. Colour 10 is drawn nowhere else, so a count of zero for
    // 0x55FF55 shows that the row stayed out.
    putPixel(5, 200, 10);
    ASSERT_TRUE(writeScreenshot("wide.png"));
    rgb = decodeRgb("wide.png", w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 200);
    ASSERT_EQ(rgb.size(), 640u * 200u);
    EXPECT_EQ(rgb[199 * 640 + 5], 0xFF5555u);
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0x55FF55u), 0);
    closeGraph();
    resetGraphics();
}
