// SPDX-License-Identifier: GPL-3.0-or-later
// The window's text screen: what a dialogue leaves on it, drawn pixel by pixel with the console
// font; wrapping, scrolling and the line editor's backspace; and the font converter on a small
// hand-made font.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

// The screen a reader expects: 25 rows of text, shorter rows padded with blanks.
using Rows = std::vector<std::string>;

Surface drawn(bool cursor) {
    Surface s;
    s.width = textScreenWidth;
    s.height = textScreenHeight;
    s.rows = textScreenHeight;
    s.pixels.assign(static_cast<std::size_t>(s.width * s.height), 9);
    drawTextScreen(s, cursor);
    return s;
}

// Every pixel of every cell against the glyph of the character expected there, the cursor's
// two rows lit in its cell.
void expectPixels(const Surface& s, const Rows& rows, int cursorColumn, int cursorRow) {
    int wrong = 0;
    for (int row = 0; row < textRows; ++row) {
        const std::string text = row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
        for (int column = 0; column < textColumns; ++column) {
            const auto c = static_cast<std::uint8_t>(column < static_cast<int>(text.size()) ? text[column] : ' ');
            for (int y = 0; y < glyphHeight; ++y) {
                const bool cursor = column == cursorColumn && row == cursorRow && y >= cursorFirstRow;
                for (int x = 0; x < glyphWidth; ++x) {
                    const bool lit = cursor || (consoleFont[c][static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
                    const int px = column * glyphWidth + x;
                    const int py = row * glyphHeight + y;
                    const int got = s.pixels[static_cast<std::size_t>(py * s.width + px)];
                    if (got != (lit ? textForeground : textBackground) && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << px << "," << py << " of '" << c << "' at column " << column
                                      << " row " << row << " is " << got;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override { resetTextScreen(); }
};

TEST(ConsoleFont, PrintableCharactersHaveDistinctGlyphsAndTheBlankIsEmpty) {
    const Glyph empty{};
    EXPECT_EQ(consoleFont[' '], empty);
    for (int c = 33; c < 127; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        EXPECT_NE(consoleFont[static_cast<std::size_t>(c)], empty);
        for (int d = 33; d < c; ++d)
            EXPECT_NE(consoleFont[static_cast<std::size_t>(c)], consoleFont[static_cast<std::size_t>(d)]);
    }
    // An underscore is a line at the bottom of its cell, nothing above the middle.
    for (int y = 0; y < glyphHeight / 2; ++y) EXPECT_EQ(consoleFont['_'][static_cast<std::size_t>(y)], 0);
}

// A dialogue as the window console leaves it: the title, a rejected player count read again
// on the next line, an answer mended with backspace, the cursor after the last prompt.
TEST_F(TextScreenTest, ADialogueWithARejectedAnswerAndABackspaceDrawsWithTheFont) {
    textScreenWrite("\n");
    textScreenWrite("duorace 1.0 -- a race for two players and two cars");
    textScreenWrite("\n");
    textScreenWrite("Hrac : (0,1,2)");
    textScreenWrite("3");  // echo of a rejected answer
    textScreenWrite("\n");
    textScreenWrite("1x");
    textScreenRubOut();
    textScreenWrite("\n");
    textScreenWrite("Zluta sipka (a/n)");
    const Rows rows{"", "duorace 1.0 -- a race for two players and two cars", "Hrac : (0,1,2)3", "1",
                    "Zluta sipka (a/n)"};
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(textScreenRowText(static_cast<int>(r)), rows[r]);
    EXPECT_EQ(textScreen.column, 17);
    EXPECT_EQ(textScreen.row, 4);
    expectPixels(drawn(true), rows, 17, 4);
    // The blinking cursor's dark phase shows the cell as it is.
    expectPixels(drawn(false), rows, -1, -1);
}

TEST_F(TextScreenTest, AFullScreenScrollsUpAndDrawsTheLinesThatStayed) {
    for (int i = 1; i <= 30; ++i) textScreenWrite("line " + std::to_string(i) + "\n");
    textScreenWrite("last");
    Rows rows;
    for (int i = 7; i <= 30; ++i) rows.push_back("line " + std::to_string(i));
    rows.push_back("last");
    for (int r = 0; r < textRows; ++r) EXPECT_EQ(textScreenRowText(r), rows[static_cast<std::size_t>(r)]);
    expectPixels(drawn(true), rows, 4, 24);
}

TEST_F(TextScreenTest, WrappingControlBytesAndBackspaceOverALineBreak) {
    struct Case {
        const char* what;
        std::string written;
        int rubOuts;
        Rows rows;
        int column;
        int row;
    };
    const std::string eighty(80, 'x');
    const Case cases[] = {
        {"80 characters and a line end leave an empty line", eighty + "\nB", 0, {eighty, "", "B"}, 1, 2},
        {"81 characters go on on the next line", eighty + "yz", 0, {eighty, "yz"}, 2, 1},
        {"backspace goes back over a wrapped answer", eighty + "y", 2, {std::string(79, 'x')}, 79, 0},
        {"backspace at the top left does nothing", "", 1, {}, 0, 0},
        {"a carriage return goes to the line's start", "abc\rX", 0, {"Xbc"}, 1, 0},
        {"a tab to the next multiple of 8, a bell nowhere", "a\tb\a", 0, {"a       b"}, 9, 0},
        {"the control byte backspace only moves", "ab\bc", 0, {"ac"}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTextScreen();
        textScreenWrite(c.written);
        for (int i = 0; i < c.rubOuts; ++i) textScreenRubOut();
        for (int r = 0; r < textRows; ++r)
            EXPECT_EQ(textScreenRowText(r),
                      r < static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(r)] : "");
        EXPECT_EQ(textScreen.column, c.column);
        EXPECT_EQ(textScreen.row, c.row);
    }
}

// A PSF 1 font of 256 glyphs in which glyph g has every row g, with a Unicode table that
// gives "A" glyph 7, "B" glyph 9 and also (a second code point) U+00E9, and every other
// printable character glyph 200 + (c % 50).
std::vector<std::uint8_t> smallFont() {
    std::vector<std::uint8_t> f{0x36, 0x04, 0x02, 16};
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < 16; ++r) f.push_back(static_cast<std::uint8_t>(g));
    auto code = [&](unsigned cp) {
        f.push_back(static_cast<std::uint8_t>(cp & 0xFF));
        f.push_back(static_cast<std::uint8_t>(cp >> 8));
    };
    for (int g = 0; g < 256; ++g) {
        if (g == 7) code('A');
        if (g == 9) {
            code('B');
            code(0xE9);
        }
        // A combining sequence names a code point that must not take this glyph.
        if (g == 11) {
            code(0xFFFE);
            code('C');
            code(0x301);
        }
        if (g >= 200 && g < 250)
            for (int c = 32; c < 127; ++c)
                if (c != 'A' && c != 'B' && 200 + c % 50 == g) code(static_cast<unsigned>(c));
        code(0xFFFF);
    }
    return f;
}

TEST(ConsoleFontConverter, TakesEachByteFromTheUnicodeTable) {
    TempDir dir;
    writeFile("small.psf", smallFont());
    const std::string command = std::string(CONSOLEFONT_BINARY) + " small.psf out.cpp";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("out.cpp");
    std::vector<std::string> glyphRows;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    {{", 0) == 0) glyphRows.push_back(line);
    ASSERT_EQ(glyphRows.size(), 256u);
    const auto rowOf = [](int g) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", g);
        std::string s = "    {{";
        for (int r = 0; r < 16; ++r) s += std::string(hex) + (r < 15 ? ", " : "");
        return s + "}},";
    };
    EXPECT_EQ(glyphRows['A'], rowOf(7));
    EXPECT_EQ(glyphRows['B'], rowOf(9));
    EXPECT_EQ(glyphRows[0xE9], rowOf(9));
    EXPECT_EQ(glyphRows['C'], rowOf(200 + 'C' % 50));
    EXPECT_EQ(glyphRows['z'], rowOf(200 + 'z' % 50));
    // Control bytes and bytes the font has no glyph for stay blank.
    EXPECT_EQ(glyphRows['\n'], rowOf(0));
    EXPECT_EQ(glyphRows[0xF0], rowOf(0));
}

TEST(ConsoleFontConverter, RefusesAFontWithoutAPrintableCharacter) {
    TempDir dir;
    std::vector<std::uint8_t> f = smallFont();
    f[2] = 0x00;  // no Unicode table
    writeFile("bad.psf", f);
    const std::string command = std::string(CONSOLEFONT_BINARY) + " bad.psf out.cpp 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
