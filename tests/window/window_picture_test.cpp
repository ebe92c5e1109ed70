// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows: the surface as a 4:3 picture between black bars, sharp, every row of
// the 640 x 200 mode equally tall, and never the hidden strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/palette.h"
#include "window/window_test_support.h"

namespace {

std::uint32_t rgbOf(int colour) {
    const Rgb c = defaultPalette[static_cast<std::size_t>(colour)];
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// The pixel (x, y) of an output w pixels wide.
std::uint32_t pixelAt(const std::vector<std::uint32_t>& out, int w, int x, int y) {
    return out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
}

TEST(PictureLayout, FourThreePictureCentredBetweenBars) {
    struct Case {
        int outW, outH, surfaceH;
        PictureLayout expected;
    };
    const Case cases[] = {
        // window    surface    x    y    w     h     multiples
        {640, 480, 480, {0, 0, 640, 480, 1, 1}},
        {1280, 960, 480, {0, 0, 1280, 960, 2, 2}},
        {1000, 480, 480, {180, 0, 640, 480, 1, 1}},
        {640, 600, 480, {0, 60, 640, 480, 1, 1}},
        {1920, 1080, 480, {240, 0, 1440, 1080, 3, 3}},
        {1366, 768, 480, {171, 0, 1024, 768, 2, 2}},
        // The 200-row mode fills the same 4:3 picture: its rows come out 2.4 times as tall.
        {640, 480, 200, {0, 0, 640, 480, 1, 3}},
        {1280, 960, 200, {0, 0, 1280, 960, 2, 5}},
        {1920, 1080, 200, {240, 0, 1440, 1080, 3, 6}},
        {3840, 2160, 200, {480, 0, 2880, 2160, 5, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outW << "x" << c.outH << " surface rows " << c.surfaceH);
        const PictureLayout l = pictureLayout(c.outW, c.outH, 640, c.surfaceH);
        EXPECT_EQ(l.x, c.expected.x);
        EXPECT_EQ(l.y, c.expected.y);
        EXPECT_EQ(l.width, c.expected.width);
        EXPECT_EQ(l.height, c.expected.height);
        EXPECT_EQ(l.multipleX, c.expected.multipleX);
        EXPECT_EQ(l.multipleY, c.expected.multipleY);
    }
}

TEST(PictureLayout, EmptyOutputShowsNothing) {
    const PictureLayout l = pictureLayout(0, 0, 640, 480);
    EXPECT_EQ(l.width, 0);
    EXPECT_EQ(l.height, 0);
}

using WindowPicture = DummyWindow;

void drawPattern() {
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, (x / 3 + y * 5) % 16);
}

TEST_F(WindowPicture, WholeMultiplesShowEveryPixelExactly) {
    drawPattern();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        sdlResizeWindow(640 * scale, 480 * scale);
        int w = 0;
        int h = 0;
        const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
        ASSERT_EQ(w, 640 * scale);
        ASSERT_EQ(h, 480 * scale);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixelAt(out, w, x, y) != rgbOf(getPixel(x / scale, y / scale))) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(WindowPicture, WindowOfAnotherShapeGetsBlackBars) {
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, 15);
    struct Case {
        int w, h;
        int x0, y0, x1, y1;  // the picture, inclusive
    };
    const Case cases[] = {{1000, 480, 180, 0, 819, 479}, {640, 600, 0, 60, 639, 539}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        sdlResizeWindow(c.w, c.h);
        int w = 0;
        int h = 0;
        const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                if (pixelAt(out, w, x, y) != (inside ? 0xFFFFFFu : 0u)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The 640 x 200 mode in a 640 x 480 window: one white surface row on black at a time. Its
// light, summed down its column, is the height it is shown at; every row must get the same
// 2.4 rows' worth (a plain nearest-neighbour stretch would give 2 or 3) and stay in its band.
TEST_F(WindowPicture, ModeZeroRowsAreEquallyTallAndTheHiddenStripNeverShows) {
    setGraphMode(0);
    sdlResizeWindow(640, 480);
    for (int row = 100; row < 105; ++row) {
        SCOPED_TRACE(::testing::Message() << "surface row " << row);
        for (int y = 0; y < screen.rows; ++y)
            for (int x = 0; x < screen.width; ++x) putPixel(x, y, y >= screen.height ? 4 : y == row ? 15 : 0);
        int w = 0;
        int h = 0;
        const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        double light = 0;
        int firstLit = -1;
        int lastLit = -1;
        bool red = false;
        for (int y = 0; y < h; ++y) {
            const std::uint32_t p = pixelAt(out, w, 320, y);
            red = red || (((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 8);
            const double v = static_cast<double>(p & 0xFF) / 255.0;
            if (v > 0) {
                if (firstLit < 0) firstLit = y;
                lastLit = y;
            }
            light += v;
            // Every pixel of a picture row is the same: the columns are not smeared.
            for (int x = 0; x < w; ++x) ASSERT_EQ(pixelAt(out, w, x, y), p) << "row " << y;
        }
        EXPECT_NEAR(light, 2.4, 0.25);
        EXPECT_FALSE(red) << "the hidden strip showed";
        const double top = row * 2.4;
        const double bottom = (row + 1) * 2.4;
        EXPECT_GE(firstLit, static_cast<int>(std::floor(top)) - 1);
        EXPECT_LE(lastLit, static_cast<int>(std::ceil(bottom)));
    }
}

TEST_F(WindowPicture, ModeZeroColumnsStaySharpWhenWider) {
    setGraphMode(0);
    sdlResizeWindow(1280, 960);
    for (int y = 0; y < screen.height; ++y) putPixel(100, y, 15);
    int w = 0;
    int h = 0;
    const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    for (int y : {0, 300, 959}) {
        SCOPED_TRACE(y);
        const auto at = [&](int x) { return pixelAt(out, w, x, y); };
        EXPECT_EQ(at(199), 0u);
        EXPECT_EQ(at(200), 0xFFFFFFu);
        EXPECT_EQ(at(201), 0xFFFFFFu);
        EXPECT_EQ(at(202), 0u);
    }
}

// Without a graphics card the processor draws the picture in the window's own surface; a
// window asked larger than 8K stays within it, and so does the memory of its picture.
TEST_F(WindowPicture, WithoutACardThePictureGoesToTheWindowSurfaceOfBoundedSize) {
    EXPECT_TRUE(sdlDrawsInWindowSurface());
    drawPattern();
    struct Case {
        int askW, askH, w, h;
    };
    for (const Case c : {Case{16000, 12000, 7680, 4320}, Case{20000, 1000, 7680, 1000}, Case{1280, 960, 1280, 960}}) {
        SCOPED_TRACE(::testing::Message() << c.askW << "x" << c.askH);
        sdlResizeWindow(c.askW, c.askH);
        int w = 0;
        int h = 0;
        sdlWindowSize(w, h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        const PictureLayout l = pictureLayout(w, h, 640, 480);
        EXPECT_EQ(pixelAt(out, w, l.x + l.width / 2, l.y + l.height / 2), rgbOf(getPixel(320, 240)));
    }
}

}  // namespace
