// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass picture against the two steps it stands for, done plainly: the surface scaled up
// by whole multiples into a picture of its own, then sampled smoothly down to the 4:3 picture.
// Every output size a player meets, both modes, and the drawing of changed rows only.
#include "platform/picture_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Colours in a 32-bit format whose four bytes all differ, so a channel mixed into the wrong
// one shows.
std::array<std::uint32_t, 16> testColours() {
    std::array<std::uint32_t, 16> c{};
    for (std::uint32_t i = 0; i < 16; ++i) c[i] = 0xFF000000u | (i * 17u) << 16 | ((15 - i) * 16u) << 8 | (i * 5u + 3u);
    return c;
}

std::vector<std::uint8_t> noise(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> s(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto& p : s) p = static_cast<std::uint8_t>(rng() % 16);
    return s;
}

std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The two steps: nearest-neighbour to the whole multiples, then each output pixel from the
// up-scaled pixels around its centre, mixed by distance (the mix of a row, then of a column,
// each rounded down to whole 256ths as the scaler does).
std::vector<std::uint32_t> twoSteps(const std::vector<std::uint8_t>& surface, int width, int height, int outW, int outH,
                                    const std::array<std::uint32_t, 16>& colours) {
    const PictureLayout l = pictureLayout(outW, outH, width, height);
    const int upW = width * l.multipleX;
    const int upH = height * l.multipleY;
    std::vector<std::uint32_t> up(static_cast<std::size_t>(upW) * static_cast<std::size_t>(upH));
    for (int y = 0; y < upH; ++y)
        for (int x = 0; x < upW; ++x)
            up[static_cast<std::size_t>(y) * static_cast<std::size_t>(upW) + static_cast<std::size_t>(x)] =
                colours[surface[static_cast<std::size_t>(y / l.multipleY) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x / l.multipleX)]];
    // Where output pixel i of n falls on the m up-scaled ones: the pixel left of its centre
    // and the share of the next, in 256ths.
    const auto place = [](int i, int n, int m, int& left, int& share) {
        if (m == n) {
            left = i;
            share = 0;
            return;
        }
        long long at = (2LL * i + 1) * m * 256 / (2LL * n) - 128;
        if (at < 0) at = 0;
        left = static_cast<int>(at / 256);
        share = static_cast<int>(at % 256);
        if (left >= m - 1) {
            left = m - 1;
            share = 0;
        }
    };
    const auto at = [&](int x, int y) {
        return up[static_cast<std::size_t>(y) * static_cast<std::size_t>(upW) + static_cast<std::size_t>(x)];
    };
    const auto mixChannels = [](std::uint32_t a, std::uint32_t b, int share) {
        std::uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8)
            r |= ((channel(a, shift) * static_cast<std::uint32_t>(256 - share) +
                   channel(b, shift) * static_cast<std::uint32_t>(share)) >>
                  8)
                 << shift;
        return r;
    };
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH), 0);
    for (int oy = 0; oy < l.height; ++oy) {
        int top = 0, down = 0;
        place(oy, l.height, upH, top, down);
        for (int ox = 0; ox < l.width; ++ox) {
            int left = 0, across = 0;
            place(ox, l.width, upW, left, across);
            const auto rowMix = [&](int y) {
                return across ? mixChannels(at(left, y), at(left + 1, y), across) : at(left, y);
            };
            const std::uint32_t p = down ? mixChannels(rowMix(top), rowMix(top + 1), down) : rowMix(top);
            out[static_cast<std::size_t>(l.y + oy) * static_cast<std::size_t>(outW) +
                static_cast<std::size_t>(l.x + ox)] = p;
        }
    }
    return out;
}

struct Size {
    int width, height;
};
// Windows at whole multiples and between them, wide and tall ones, full screens, and odd sizes
// whose columns and rows use many different weights of a mix.
constexpr Size outputs[] = {{640, 480},   {1280, 960},  {1920, 1440}, {1000, 480},  {640, 600},
                            {1366, 768},  {1920, 1080}, {2560, 1440}, {333, 250},   {1001, 701},
                            {1279, 1023}, {1440, 900},  {3840, 2160}, {2000, 1999}, {641, 481}};
constexpr int surfaceHeights[] = {480, 200};

std::vector<std::uint32_t> draw(PictureScaler& scaler, const std::vector<std::uint8_t>& surface, int height, Size out,
                                std::vector<std::uint32_t>* into, bool everything, std::vector<RowSpan>& written) {
    std::vector<std::uint32_t> fresh;
    std::vector<std::uint32_t>& pixels = into ? *into : fresh;
    if (!into) pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0xDEADBEEF);
    scaler.draw(surface.data(), 640, height,
                OutputPixels{pixels.data(), static_cast<std::size_t>(out.width), out.width, out.height}, testColours(),
                everything, written);
    return pixels;
}

TEST(PictureScaler, OnePassGivesWhatTheTwoStepsGive) {
    for (const int height : surfaceHeights)
        for (const Size out : outputs) {
            SCOPED_TRACE(::testing::Message() << out.width << "x" << out.height << " surface rows " << height);
            const std::vector<std::uint8_t> surface = noise(640, height, static_cast<unsigned>(out.width + height));
            PictureScaler scaler;
            std::vector<RowSpan> written;
            const std::vector<std::uint32_t> got = draw(scaler, surface, height, out, nullptr, false, written);
            const std::vector<std::uint32_t> want =
                twoSteps(surface, 640, height, out.width, out.height, testColours());
            int wrong = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i]) ++wrong;
            EXPECT_EQ(wrong, 0);
            // The first drawing is the whole output, bars (black) included.
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].first, 0);
            EXPECT_EQ(written[0].last, out.height - 1);
        }
}

std::array<std::uint32_t, 16> otherColours() {
    std::array<std::uint32_t, 16> c = testColours();
    for (std::uint32_t i = 0; i < 16; ++i) c[i] = ~c[i] ^ (i * 0x01020304u);
    return c;
}

// New colours (another pixel format, a window moved to another display) redraw the whole
// picture in them, its mixes included.
TEST(PictureScaler, NewColoursGiveTheWholePictureInThem) {
    for (const int height : surfaceHeights)
        for (const Size out : {Size{1920, 1080}, Size{1366, 768}, Size{1920, 1440}}) {
            SCOPED_TRACE(::testing::Message() << out.width << "x" << out.height << " surface rows " << height);
            const std::vector<std::uint8_t> surface = noise(640, height, 4);
            PictureScaler scaler;
            std::vector<RowSpan> written;
            std::vector<std::uint32_t> pixels = draw(scaler, surface, height, out, nullptr, false, written);
            scaler.draw(surface.data(), 640, height,
                        OutputPixels{pixels.data(), static_cast<std::size_t>(out.width), out.width, out.height},
                        otherColours(), false, written);
            EXPECT_TRUE(pixels == twoSteps(surface, 640, height, out.width, out.height, otherColours()));
        }
}

// Each surface row is shown as tall as every other, within the one row that a mix shares
// with its neighbour: 2.4 rows of a 480-row window for each of the 200 rows of mode 0.
TEST(PictureScaler, EverySurfaceRowGetsTheSameHeight) {
    struct Case {
        int count, length;
    };
    for (const Case c : {Case{200, 480}, Case{200, 1080}, Case{200, 1440}, Case{480, 1080}, Case{640, 1440}}) {
        SCOPED_TRACE(::testing::Message() << c.count << " -> " << c.length);
        const int multiple = (c.length + c.count - 1) / c.count;
        const std::vector<PictureScaler::Sample> s = PictureScaler::samples(c.count, multiple, c.length);
        std::vector<double> shown(static_cast<std::size_t>(c.count), 0.0);
        for (const auto& sample : s) {
            shown[static_cast<std::size_t>(sample.from)] += (256.0 - sample.weight) / 256.0;
            if (sample.weight) shown[static_cast<std::size_t>(sample.from + 1)] += sample.weight / 256.0;
        }
        const double each = static_cast<double>(c.length) / c.count;
        // The first and last rows lose half an up-scaled pixel to the edges.
        for (int r = 1; r + 1 < c.count; ++r) EXPECT_NEAR(shown[static_cast<std::size_t>(r)], each, 0.5) << r;
    }
}

// After the first picture only the rows whose surface rows changed are drawn again, and
// the output ends as a whole new drawing would leave it.
TEST(PictureScaler, ChangedRowsOnlyAndTheSameResult) {
    struct Change {
        const char* what;
        int first, last;  // surface rows changed
    };
    const Change changes[] = {{"nothing", 1, 0},  {"the top row", 0, 0}, {"the bottom row", 199, 199},
                              {"a view", 0, 119}, {"one row", 57, 57},   {"everything", 0, 199}};
    for (const Size out : {Size{640, 480}, Size{1920, 1440}, Size{1920, 1080}})
        for (const Change& c : changes) {
            SCOPED_TRACE(::testing::Message() << out.width << "x" << out.height << ", " << c.what);
            std::vector<std::uint8_t> surface = noise(640, 200, 1);
            PictureScaler scaler;
            std::vector<RowSpan> written;
            std::vector<std::uint32_t> pixels = draw(scaler, surface, 200, out, nullptr, false, written);
            const std::vector<std::uint32_t> before = pixels;
            const std::vector<std::uint8_t> other = noise(640, 200, 2);
            for (int y = c.first; y <= c.last; ++y)
                for (int x = 0; x < 640; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
                    surface[i] = static_cast<std::uint8_t>(other[i] == surface[i] ? (surface[i] + 1) % 16 : other[i]);
                }
            draw(scaler, surface, 200, out, &pixels, false, written);
            PictureScaler fresh;
            std::vector<RowSpan> all;
            EXPECT_TRUE(pixels == draw(fresh, surface, 200, out, nullptr, false, all));
            // Every output row that differs was written, and nothing outside the picture.
            std::vector<bool> wrote(static_cast<std::size_t>(out.height), false);
            for (const RowSpan& r : written)
                for (int y = r.first; y <= r.last; ++y) wrote[static_cast<std::size_t>(y)] = true;
            const PictureLayout l = scaler.layout();
            int rowsWritten = 0;
            for (int y = 0; y < out.height; ++y) {
                const bool differs = !std::equal(before.begin() + static_cast<std::ptrdiff_t>(y) * out.width,
                                                 before.begin() + static_cast<std::ptrdiff_t>(y + 1) * out.width,
                                                 pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
                EXPECT_TRUE(!differs || wrote[static_cast<std::size_t>(y)]) << "row " << y;
                if (wrote[static_cast<std::size_t>(y)]) {
                    ++rowsWritten;
                    EXPECT_GE(y, l.y);
                    EXPECT_LT(y, l.y + l.height);
                }
            }
            // About as many rows as the changed surface rows are shown on, and none for nothing.
            const int changedRows = c.last - c.first + 1;
            EXPECT_LE(rowsWritten, changedRows * l.height / 200 + 2 * (changedRows > 0));
        }
}

// Bars are made black when the whole picture is drawn, and left alone otherwise (an overlay
// may draw there).
TEST(PictureScaler, BarsAreBlackenedOnlyWithTheWholePicture) {
    const Size out{1920, 1080};
    std::vector<std::uint8_t> surface = noise(640, 480, 3);
    PictureScaler scaler;
    std::vector<RowSpan> written;
    std::vector<std::uint32_t> pixels = draw(scaler, surface, 480, out, nullptr, false, written);
    const PictureLayout l = scaler.layout();
    ASSERT_EQ(l.x, 240);
    EXPECT_EQ(pixels[100 * 1920 + 10], 0u);
    EXPECT_EQ(pixels[100 * 1920 + 1910], 0u);
    pixels[100 * 1920 + 10] = 0x123456;
    surface[0] = static_cast<std::uint8_t>((surface[0] + 1) % 16);
    draw(scaler, surface, 480, out, &pixels, false, written);
    EXPECT_EQ(pixels[100 * 1920 + 10], 0x123456u);
    draw(scaler, surface, 480, out, &pixels, true, written);
    EXPECT_EQ(pixels[100 * 1920 + 10], 0u);
}

}  // namespace
