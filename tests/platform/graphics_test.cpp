// SPDX-License-Identifier: GPL-3.0-or-later
// The headless surface: captured pictures put back exactly, clipping at every edge, the hidden
// strip of mode 0, colour numbers and picture sizes.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace {

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        resetBackend();
        initGraph();
    }
    void TearDown() override {
        closeGraph();
        resetGraphics();
    }
};

// Every stored pixel, the hidden strip included, gets a colour of its own position, so a
// write to the wrong place shows.
void paintPattern() {
    for (int y = 0; y < screen.rows; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, (x * 7 + y * 3) % 16);
}

int patternAt(int x, int y) { return (x * 7 + y * 3) % 16; }

PictureBuffer pictureOf(int w, int h, int seed) {
    PictureBuffer p;
    p.bytes.assign(static_cast<std::size_t>(imageSize(0, 0, w - 1, h - 1)), 0);
    p.bytes[0] = static_cast<std::uint8_t>(w & 0xFF);
    p.bytes[1] = static_cast<std::uint8_t>(w >> 8);
    p.bytes[2] = static_cast<std::uint8_t>(h & 0xFF);
    p.bytes[3] = static_cast<std::uint8_t>(h >> 8);
    for (int i = 0; i < w * h; ++i)
        p.bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 5 + seed) % 16);
    return p;
}

// The colour of picture pixel (px, py) as pictureOf made it.
int pictureAt(int w, int px, int py, int seed) { return ((py * w + px) * 5 + seed) % 16; }

}  // namespace

TEST_F(SurfaceTest, DetectedModeIs640By480AndStartsBlack) {
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 480);
    EXPECT_EQ(screen.rows, 480);
    for (int y : {0, 239, 479})
        for (int x : {0, 320, 639}) EXPECT_EQ(getPixel(x, y), 0);
}

TEST_F(SurfaceTest, ImageSizeHoldsEveryRectangleItIsAskedFor) {
    struct Case {
        int x1, y1, x2, y2, w, h;
    };
    constexpr Case cases[] = {
        {0, 0, 0, 0, 1, 1},     {0, 0, 41, 41, 42, 42},     {1, 1, 343, 203, 343, 203}, {0, 0, 81, 41, 82, 42},
        {0, 0, 41, 81, 42, 82}, {1, 1, 603, 203, 603, 203}, {10, 20, 3, 5, 8, 16},      {0, 0, 639, 479, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        // A 4-byte header of width and height, then one byte a pixel.
        EXPECT_EQ(imageSize(c.x1, c.y1, c.x2, c.y2), 4 + c.w * c.h);
        PictureBuffer buf;
        buf.bytes.assign(static_cast<std::size_t>(imageSize(c.x1, c.y1, c.x2, c.y2)), 0xEE);
        getImage(c.x1, c.y1, c.x2, c.y2, buf);
        EXPECT_EQ(buf.bytes[0] | (buf.bytes[1] << 8), c.w);
        EXPECT_EQ(buf.bytes[2] | (buf.bytes[3] << 8), c.h);
    }
}

TEST_F(SurfaceTest, CapturedPictureIsReproducedExactlyElsewhere) {
    struct Case {
        int x1, y1, x2, y2, toX, toY;
    };
    // Odd sizes and odd places, a single pixel, a single row and a single column.
    constexpr Case cases[] = {
        {0, 0, 40, 40, 300, 200},
        {3, 5, 9, 17, 101, 333},
        {17, 11, 17, 11, 0, 0},
        {0, 7, 638, 7, 1, 470},
        {5, 0, 5, 478, 600, 1},
        {101, 203, 443, 405, 0, 0},
        // Cells of both views, and rows about the length where long rows are copied otherwise.
        {0, 0, 39, 39, 320, 40},
        {20, 30, 99, 69, 401, 100},
        {0, 0, 127, 3, 5, 5},
        {0, 0, 32, 3, 7, 9},      // 33 wide
        {2, 2, 42, 5, 100, 100},  // 41
        {2, 2, 49, 5, 3, 61},     // 48
        {0, 0, 48, 2, 77, 7},     // 49
        {1, 1, 160, 2, 303, 300},
        {1, 1, 15, 3, 9, 200},     // 15
        {4, 2, 19, 4, 330, 41},    // 16
        {4, 2, 20, 4, 61, 99},     // 17
        {0, 0, 29, 29, 335, 65},   // 30: a car picture of the split edition
        {6, 8, 36, 11, 3, 3},      // 31
        {0, 0, 64, 3, 330, 7},     // 65
        {0, 0, 78, 39, 401, 160},  // 79: a backdrop of the wide edition
        {3, 1, 98, 4, 17, 300},    // 96
        {3, 1, 99, 4, 543, 2},     // 97
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " to " << c.toX << ","
                                        << c.toY);
        paintPattern();
        PictureBuffer buf;
        buf.bytes.assign(static_cast<std::size_t>(imageSize(c.x1, c.y1, c.x2, c.y2)), 0);
        getImage(c.x1, c.y1, c.x2, c.y2, buf);
        const PixelStore before = screen.pixels;
        putImage(c.toX, c.toY, buf);
        const int w = c.x2 - c.x1 + 1;
        const int h = c.y2 - c.y1 + 1;
        int wrong = 0;
        for (int y = 0; y < screen.rows; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                const bool inside = x >= c.toX && x < c.toX + w && y >= c.toY && y < c.toY + h;
                const int expected = inside ? patternAt(c.x1 + x - c.toX, c.y1 + y - c.toY)
                                            : before[static_cast<std::size_t>(y * screen.width + x)];
                if (getPixel(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SurfaceTest, PutImageIsClippedAtEveryEdgeAndCorner) {
    constexpr int w = 37;
    constexpr int h = 23;
    struct Case {
        const char* where;
        int x, y;
    };
    constexpr Case cases[] = {
        {"left", -10, 100},          {"right", 620, 100},         {"top", 300, -9},          {"bottom", 300, 470},
        {"top left", -30, -20},      {"top right", 630, -5},      {"bottom left", -36, 478}, {"bottom right", 639, 479},
        {"far off left", -5000, 10}, {"far off below", 10, 9000}, {"far off right", 640, 0}, {"far off above", 0, -23},
    };
    const PictureBuffer pic = pictureOf(w, h, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        paintPattern();
        putImage(c.x, c.y, pic);
        int wrong = 0;
        for (int y = 0; y < screen.rows; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                const bool inside = x >= c.x && x < c.x + w && y >= c.y && y < c.y + h;
                const int expected = inside ? pictureAt(w, x - c.x, y - c.y, 3) : patternAt(x, y);
                if (getPixel(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(screen.pixels.size(), 640u * 480u);
    }
}

TEST_F(SurfaceTest, GetImageOutsideTheSurfaceReadsColourZeroAndKeepsItsSize) {
    struct Case {
        const char* where;
        int x1, y1, x2, y2;
    };
    constexpr Case cases[] = {
        {"left", -5, 10, 4, 20},
        {"right", 635, 10, 645, 20},
        {"top", 100, -7, 110, 3},
        {"bottom", 100, 475, 110, 490},
        {"top left", -3, -3, 2, 2},
        {"bottom right", 637, 477, 642, 482},
        {"all outside", 700, 500, 710, 510},
        {"around the screen", -1, -1, 640, 480},
    };
    paintPattern();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PictureBuffer buf;
        buf.bytes.assign(static_cast<std::size_t>(imageSize(c.x1, c.y1, c.x2, c.y2)), 0xEE);
        getImage(c.x1, c.y1, c.x2, c.y2, buf);
        const int w = c.x2 - c.x1 + 1;
        int wrong = 0;
        for (int y = c.y1; y <= c.y2; ++y) {
            for (int x = c.x1; x <= c.x2; ++x) {
                const bool onScreen = x >= 0 && x < 640 && y >= 0 && y < 480;
                const int got = buf.bytes[4 + static_cast<std::size_t>((y - c.y1) * w + (x - c.x1))];
                if (got != (onScreen ? patternAt(x, y) : 0)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SurfaceTest, PutPixelAndLineNeverReachOutsideTheSurface) {
    paintPattern();
    const PixelStore before = screen.pixels;
    for (int x : {-1, 640, -100000, 100000})
        for (int y : {-1, 0, 479, 480}) putPixel(x, y, 9);
    for (int y : {-1, 480, 100000})
        for (int x : {0, 639}) putPixel(x, y, 9);
    setColor(9);
    drawLine(-50, -1, 700, -1);    // above the top row
    drawLine(640, -10, 640, 500);  // right of the last column
    drawLine(-1, 480, -300, 900);  // below and left
    EXPECT_EQ(screen.pixels, before);

    // A line that crosses the surface from one corner outside to the other: only the pixels of
    // the diagonal inside it change, and every one of them does.
    paintPattern();
    setColor(12);
    drawLine(-20, -20, 700, 700);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (getPixel(x, y) != (x == y ? 12 : patternAt(x, y))) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(SurfaceTest, LineIncludesBothEndPointsInEveryDirection) {
    struct Case {
        int x1, y1, x2, y2;
    };
    constexpr Case cases[] = {{10, 10, 30, 10}, {30, 10, 10, 10}, {10, 10, 10, 30}, {10, 30, 10, 10},
                              {10, 10, 30, 20}, {30, 20, 10, 10}, {5, 40, 9, 12},   {7, 7, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        resetGraphics();
        initGraph();
        setColor(14);
        drawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(getPixel(c.x1, c.y1), 14);
        EXPECT_EQ(getPixel(c.x2, c.y2), 14);
        // One pixel for every step along the longer axis, none outside the bounding box.
        int lit = 0;
        int outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (getPixel(x, y) == 14) {
                    ++lit;
                    if (x < std::min(c.x1, c.x2) || x > std::max(c.x1, c.x2) || y < std::min(c.y1, c.y2) ||
                        y > std::max(c.y1, c.y2))
                        ++outside;
                }
        EXPECT_EQ(lit, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(SurfaceTest, ColoursAboveFifteenUseTheirLowFourBits) {
    struct Case {
        int colour, stored;
    };
    constexpr Case cases[] = {{15, 15}, {16, 0}, {17, 1}, {30, 14}, {255, 15}, {0x1234, 4}, {-1, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        putPixel(5, 5, c.colour);
        EXPECT_EQ(getPixel(5, 5), c.stored);
        setColor(c.colour);
        drawLine(20, 20, 22, 20);
        EXPECT_EQ(getPixel(21, 20), c.stored);
    }
}

TEST_F(SurfaceTest, ModeZeroKeepsWhatIsPutIntoItsHiddenStrip) {
    setGraphMode(0);
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 200);
    EXPECT_EQ(screen.rows, 240);

    // Rows 200 to 239 store pixels; row 240 and below do not exist.
    putPixel(3, 200, 5);
    putPixel(639, 239, 6);
    putPixel(10, 240, 7);
    EXPECT_EQ(getPixel(3, 200), 5);
    EXPECT_EQ(getPixel(639, 239), 6);
    EXPECT_EQ(getPixel(10, 240), 0);
    EXPECT_EQ(screen.pixels.size(), 640u * 240u);

    // A picture whose top edge lies below the visible rows goes whole into the strip and comes
    // back out of it unchanged.
    const PictureBuffer pic = pictureOf(81, 40, 9);
    putImage(559, 200, pic);
    PictureBuffer back;
    back.bytes.assign(static_cast<std::size_t>(imageSize(559, 200, 639, 239)), 0);
    getImage(559, 200, 639, 239, back);
    EXPECT_EQ(back.bytes, pic.bytes);

    // A picture across the lower screen edge keeps its rows in the strip too; one reaching past
    // the strip loses only the rows below row 239.
    paintPattern();
    const PictureBuffer tall = pictureOf(20, 60, 1);
    putImage(100, 190, tall);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 100 && x < 120 && y >= 190;
            if (getPixel(x, y) != (inside ? pictureAt(20, x - 100, y - 190, 1) : patternAt(x, y))) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// Every view's rows start at column 0, 320 or 640 times a row: on a cache line when the pixels do.
TEST_F(SurfaceTest, PixelsStartOnACacheLineInEveryMode) {
    for (int mode : {0, 2, 0}) {
        setGraphMode(mode);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(screen.pixels.data()) % 64, 0u) << "mode " << mode;
    }
    enterTextMode();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(screen.pixels.data()) % 64, 0u) << "text screen";
}

TEST_F(SurfaceTest, ModeSwitchClearsTheScreenAndTheDrawingColour) {
    putPixel(1, 1, 4);
    setColor(3);
    setGraphMode(0);
    EXPECT_EQ(getPixel(1, 1), 0);
    drawLine(0, 0, 0, 0);
    EXPECT_EQ(getPixel(0, 0), 15);
}

namespace {

// A move in place against the two-step capture and put it stands for: overlapping in every
// direction, along rows and within them, at the edges, partly and wholly off the surface, in
// both modes (the hidden strip of mode 0 is storage like any other row).
struct Move {
    const char* what;
    int x1, y1, x2, y2, toX, toY;
    int mode;  // 0: 640 x 200 with its strip, 2: 640 x 480
};
constexpr Move moves[] = {
    {"down by 40, full width", 0, 0, 639, 439, 0, 40, 2},
    {"up by 40, full width", 0, 40, 639, 479, 0, 0, 2},
    {"left by 40 within the rows", 40, 0, 319, 239, 0, 0, 2},
    {"right by 40 within the rows", 0, 0, 279, 239, 40, 0, 2},
    {"down and left", 360, 0, 639, 199, 320, 40, 2},
    {"down and right", 320, 0, 599, 199, 360, 40, 2},
    {"up and left", 360, 40, 639, 239, 320, 0, 2},
    {"up and right", 320, 40, 599, 239, 360, 0, 2},
    {"right by one pixel", 10, 10, 300, 20, 11, 10, 2},
    {"right by 32 within rows of an odd width", 5, 3, 300, 9, 37, 3, 2},
    {"left by 32 within rows of an odd width", 37, 3, 332, 9, 5, 3, 2},
    {"right by 31 within the rows", 5, 3, 300, 9, 36, 3, 2},
    {"down by one row, rows of 33", 3, 0, 35, 100, 3, 1, 2},
    {"down by 7, the rows no whole number of sevens", 40, 0, 359, 99, 41, 7, 2},
    {"up by 7, the rows no whole number of sevens", 40, 7, 359, 106, 39, 0, 2},
    {"down by more than its height", 40, 0, 359, 29, 0, 45, 2},
    {"up by one row, rows of 31", 3, 1, 33, 100, 4, 0, 2},
    {"down and right, long rows", 0, 0, 599, 439, 40, 40, 2},
    {"corners given the other way round", 300, 200, 10, 10, 12, 13, 2},
    {"source off the left and top", -30, -20, 100, 100, 0, 0, 2},
    {"source off the right and bottom", 600, 450, 700, 520, 500, 300, 2},
    {"destination off the left and top", 0, 0, 100, 100, -30, -20, 2},
    {"destination off the right and bottom", 0, 0, 200, 100, 560, 420, 2},
    {"wholly off the surface", 700, 0, 800, 10, 0, 0, 2},
    {"onto nothing", 0, 0, 10, 10, 650, 0, 2},
    {"wide view down, into the strip's top", 0, 0, 639, 159, 0, 40, 0},
    {"through the hidden strip", 80, 40, 639, 239, 0, 0, 0},
};

TEST_F(SurfaceTest, MoveImageLeavesWhatACaptureAndPutLeave) {
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        setGraphMode(m.mode);
        paintPattern();
        PictureBuffer buf;
        buf.bytes.resize(static_cast<std::size_t>(imageSize(m.x1, m.y1, m.x2, m.y2)));
        getImage(m.x1, m.y1, m.x2, m.y2, buf);
        putImage(m.toX, m.toY, buf);
        const PixelStore twoSteps = screen.pixels;
        paintPattern();
        screen.changed = false;
        moveImage(m.x1, m.y1, m.x2, m.y2, m.toX, m.toY);
        EXPECT_EQ(screen.pixels, twoSteps);
    }
}

// Colours that repeat nowhere nearby, so a byte taken from the wrong row or column shows.
void paintNoise(unsigned seed) {
    unsigned state = seed;
    for (std::uint8_t& p : screen.pixels) {
        state = state * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((state >> 16) & 15);
    }
}

// The move for a caller that draws the uncovered columns afterwards: where the part and its
// destination span whole rows it moves them as one run, the gaps between the rows with them,
// and every other pixel must be what moveImage leaves. Each heading of the wide view, moves
// by distances shorter and longer than the run's piece, and parts that do not span whole rows.
struct MoveOver {
    const char* what;
    int x1, y1, x2, y2, toX, toY;
    int mode;
};
constexpr MoveOver movesOver[] = {
    {"north: down by 40, whole rows", 0, 0, 639, 159, 0, 40, 0},
    {"north-east: down by 40 and left by 80", 80, 0, 639, 159, 0, 40, 0},
    {"east: left by 80", 80, 0, 639, 199, 0, 0, 0},
    {"south-east: up by 40 and left by 80", 80, 40, 639, 199, 0, 0, 0},
    {"south: up by 40, whole rows", 0, 40, 639, 199, 0, 0, 0},
    {"south-west: up by 40 and right by 80", 0, 40, 559, 199, 80, 0, 0},
    {"west: right by 80", 0, 0, 559, 199, 80, 0, 0},
    {"north-west: down by 40 and right by 80", 0, 0, 559, 159, 80, 40, 0},
    {"down by one row and right by one pixel", 0, 0, 638, 100, 1, 1, 2},
    {"down by 200 rows, the hidden strip's rows too", 0, 0, 639, 279, 0, 200, 2},
    {"right by 600 within the rows", 0, 3, 39, 300, 600, 3, 2},
    {"a part not as wide as the rows", 40, 0, 319, 199, 0, 40, 2},
    {"a part and destination short of the right edge", 1, 0, 600, 199, 0, 40, 2},
    {"a part reaching off the surface", 0, 0, 639, 300, 0, 200, 2},
};

TEST_F(SurfaceTest, MoveImageOverLeavesWhatMoveImageLeavesOutsideTheUncoveredColumns) {
    for (const MoveOver& m : movesOver) {
        SCOPED_TRACE(m.what);
        setGraphMode(m.mode);
        paintNoise(5);
        moveImage(m.x1, m.y1, m.x2, m.y2, m.toX, m.toY);
        const PixelStore moved = screen.pixels;
        paintNoise(5);
        screen.changed = false;
        moveImageOver(m.x1, m.y1, m.x2, m.y2, m.toX, m.toY);
        EXPECT_TRUE(screen.changed);
        const int w = m.x2 - m.x1 + 1;
        const int h = m.y2 - m.y1 + 1;
        int wrong = 0;
        for (int y = 0; y < screen.rows; ++y)
            for (int x = 0; x < screen.width; ++x) {
                const bool destinationRow = y >= m.toY && y < m.toY + h;
                const bool uncovered = x < m.toX || x >= m.toX + w;
                if (destinationRow && uncovered) continue;
                const std::size_t i = static_cast<std::size_t>(y * screen.width + x);
                if (screen.pixels[i] != moved[i]) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
