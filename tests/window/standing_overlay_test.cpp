// SPDX-License-Identifier: GPL-3.0-or-later
// The laps in full screen: where the standing goes around the 4:3 picture for the displays
// people have, and that what is drawn there is the standing in the console font.
#include "platform_sdl/standing_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_font.h"

namespace {

// Checks the standing drawn around the 4:3 picture in two stages. The first test feeds output
// sizes through pictureLayout and standingOverlay and compares the resulting lines, scale and
// strip flag with a table, then checks that the box lies inside the output. The second hands such
// an overlay to drawStandingOverlay and compares a whole buffer with the font, pixel by pixel.
// Both start from this one title, whose part up to the dash is absent from the expected lines.
const std::string standing = "duorace \u2014 1: 2 laps  2: 1  3: 3  4: 0";

TEST(StandingOverlay, GoesInTheBarsOrInAStripOverThePicture) {
    struct Case {
        const char* what;
        int width, height;
        bool stripShown;
        std::vector<std::string> lines;
        int scale;
        bool strip;
    };
    const Case cases[] = {
        {"5:4: the bar below", 1280, 1024, true, {"1: 2 laps  2: 1  3: 3  4: 0"}, 2, false},
        {"16:10 at 1280: the bar on the left, a car a line",
         1280,
         800,
         true,
         {"1: 2 laps", "2: 1", "3: 3", "4: 0"},
         1,
         false},
        {"16:9 at 1920: larger", 1920, 1080, true, {"1: 2 laps", "2: 1", "3: 3", "4: 0"}, 2, false},
        {"4:3: a strip over the picture's bottom edge", 1024, 768, true, {"1: 2 laps  2: 1  3: 3  4: 0"}, 1, true},
        {"4:3 with the strip hidden by Tab: nothing", 1024, 768, false, {}, 1, false},
        {"bars are there whatever Tab says", 1280, 1024, false, {"1: 2 laps  2: 1  3: 3  4: 0"}, 2, false},
    };
    // The spare room follows from the 4:3 shape: a picture 1280 wide is 960 high, so 1280x1024 has
    // 64 rows over; one 1080 high is 1440 wide, so 1920x1080 has 480 columns over; 1024x768 has
    // none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureLayout picture = pictureLayout(c.width, c.height, 640, 480);
        const StandingOverlay o = standingOverlay(c.width, c.height, picture, standing, c.stripShown);
        EXPECT_EQ(o.lines, c.lines);
        // With no lines there is no box to check, so the scale and strip of such a case are never
        // compared.
        if (c.lines.empty()) continue;
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.strip, c.strip);
        // Inside the output, and off the picture unless it is the strip.
        EXPECT_GE(o.boxX, 0);
        EXPECT_GE(o.boxY, 0);
        EXPECT_LE(o.boxX + o.boxWidth, c.width);
        EXPECT_LE(o.boxY + o.boxHeight, c.height);
        // Edges that only touch are no overlap: a bar whose boxY equals picture.y + picture.height
        // counts as off the picture.
        const bool overlaps = o.boxX < picture.x + picture.width && picture.x < o.boxX + o.boxWidth &&
                              o.boxY < picture.y + picture.height && picture.y < o.boxY + o.boxHeight;
        EXPECT_EQ(overlaps, c.strip);
    }
    // An empty standing gives no lines, although this size has a bar and the strip is allowed.
    EXPECT_TRUE(standingOverlay(1280, 1024, pictureLayout(1280, 1024, 640, 480), "", true).lines.empty());
}

TEST(StandingOverlay, IsDrawnWithTheConsoleFont) {
    const int w = 1024, h = 768;
    // Filled with 5, which is neither the text's 7 nor the background's 0, so a pixel that was not
    // written, or wrongly written, shows up.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 5);
    const OutputPixels out{pixels.data(), static_cast<std::size_t>(w), w, h};
    const StandingOverlay o = standingOverlay(w, h, pictureLayout(w, h, 640, 480), standing, true);
    std::vector<RowSpan> written;
    drawStandingOverlay(o, out, 7, 0, written);
    // The one span reported covers just the strip, and its last row is inclusive: h - 1, not h.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, h - glyphHeight);
    EXPECT_EQ(written[0].last, h - 1);
    const std::string text = "1: 2 laps  2: 1  3: 3  4: 0";
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t expected = 5;  // the picture, untouched above the strip
            if (y >= h - glyphHeight) {
                expected = 0;
                const int cell = (x - o.x) / glyphWidth;
                // The test of x is needed beside the cell: division rounds towards zero, so the
                // columns just left of the text would also come out as cell 0.
                if (x >= o.x && cell < static_cast<int>(text.size())) {
                    const Glyph& g = consoleFont[static_cast<unsigned char>(text[static_cast<std::size_t>(cell)])];
                    // The highest bit of a glyph row is its leftmost pixel.
                    if (g[static_cast<std::size_t>(y - o.y)] & (0x80 >> ((x - o.x) % glyphWidth))) expected = 7;
                }
            }
            if (pixels[static_cast<std::size_t>(y * w + x)] != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
