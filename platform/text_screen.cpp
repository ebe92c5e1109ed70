// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen's cells and cursor, and their drawing with the console font.
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/graphics.h"

// Written bytes land in one flat array of cells at the cursor, and drawTextScreen later turns the
// cells into pixels; writing alone draws nothing. The functions share this one global screen.
// Writes and reservations keep the cursor's row at or above the last unreserved row, which the
// unchecked cell indexing relies on. The help and keys line are merged in only while drawing, so
// scrolling never moves them.
TextScreen textScreen;

namespace {

constexpr std::uint8_t blank = ' ';

std::size_t cellIndex(int column, int row) {
    return static_cast<std::size_t>(row) * textColumns + static_cast<std::size_t>(column);
}

void scrollUp() {
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    std::copy(textScreen.cells.begin() + textColumns, textScreen.cells.end(), textScreen.cells.begin());
    std::fill(textScreen.cells.end() - textColumns, textScreen.cells.end(), blank);
}

// With 2 rows reserved this is 25 - 1 - 2 = 22.
int lastTextRow() { return textRows - 1 - textScreen.reservedRows; }

void lineFeed() {
    if (textScreen.row < lastTextRow()) {
        ++textScreen.row;
    } else {
        scrollUp();
    }
}

// The cursor moves on after the last column at once, as the text mode's teletype output did:
// a line of exactly 80 characters followed by a line end leaves an empty line.
void put(std::uint8_t c) {
    textScreen.cells[cellIndex(textScreen.column, textScreen.row)] = c;
    if (++textScreen.column == textColumns) {
        textScreen.column = 0;
        lineFeed();
    }
}

}  // namespace

void resetTextScreen() {
    textScreen = TextScreen{};
    // A fresh TextScreen holds zero bytes, not spaces, and helpAt lets help show only over spaces.
    textScreen.cells.fill(blank);
}

void textScreenWrite(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        switch (c) {
            case '\n':
                textScreen.column = 0;
                lineFeed();
                break;
            case '\r': textScreen.column = 0; break;
            case '\b':
                // The cell keeps its character; textScreenRubOut is what blanks one.
                if (textScreen.column > 0) --textScreen.column;
                break;
            case '\a': break;
            // At least one blank goes out: column 8 moves on to 16, and from 77 three blanks wrap
            // to column 0, which ends the loop.
            case '\t': do { put(blank);
                } while (textScreen.column % 8 != 0);
                break;
            default: put(c); break;
        }
    }
}

void textScreenRubOut() {
    if (textScreen.column > 0) {
        --textScreen.column;
    } else if (textScreen.row > 0) {
        --textScreen.row;
        textScreen.column = textColumns - 1;
    } else {
        return;
    }
    textScreen.cells[cellIndex(textScreen.column, textScreen.row)] = blank;
}

std::uint8_t textScreenAt(int column, int row) { return textScreen.cells[cellIndex(column, row)]; }

void textScreenReserveRows(int rows) {
    textScreen.reservedRows = std::clamp(rows, 0, textRows - 1);
    // The cursor moves up with its text: on row 24 with 2 rows reserved, two scrolls bring both to
    // row 22. Giving rows back scrolls nothing.
    while (textScreen.row > lastTextRow()) {
        scrollUp();
        --textScreen.row;
    }
}

namespace {

// Our line over a row: a character of it shows only in a blank cell.
std::uint8_t helpAt(int column, int row) {
    const std::string* line = nullptr;
    // Tested first, so the keys line wins when the cursor is on the row just above the bottom.
    if (row == textRows - 1 && !textScreen.keysLine.empty()) {
        line = &textScreen.keysLine;
    } else if (row == textScreen.row + 1) {
        line = &textScreen.help;
    }
    if (!line || column >= static_cast<int>(line->size()) || textScreenAt(column, row) != blank) return 0;
    return static_cast<std::uint8_t>((*line)[static_cast<std::size_t>(column)]);
}

}  // namespace

void drawTextScreen(Surface& surface, bool cursorShown) {
    if (surface.width < textScreenWidth || surface.height < textScreenHeight) return;
    for (int row = 0; row < textRows; ++row) {
        for (int column = 0; column < textColumns; ++column) {
            const std::uint8_t help = helpAt(column, row);
            const Glyph& glyph = consoleFont[help != 0 ? help : textScreenAt(column, row)];
            const std::uint8_t ink = help != 0 ? textHelpColour : textForeground;
            const bool cursorHere = cursorShown && column == textScreen.column && row == textScreen.row;
            for (int y = 0; y < glyphHeight; ++y) {
                std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
                if (cursorHere && y >= cursorFirstRow) bits = 0xFF;
                // The stride is the surface's own width, so a larger surface gets the text in its
                // top left corner. At width 640, row 1, column 2 starts at 16 * 640 + 2 * 8 =
                // 10256.
                std::uint8_t* out =
                    surface.pixels.data() +
                    static_cast<std::size_t>(row * glyphHeight + y) * static_cast<std::size_t>(surface.width) +
                    static_cast<std::size_t>(column * glyphWidth);
                for (int x = 0; x < glyphWidth; ++x) out[x] = (bits & (0x80 >> x)) ? ink : textBackground;
            }
        }
    }
    surface.changed = true;
}
