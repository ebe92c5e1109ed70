// SPDX-License-Identifier: GPL-3.0-or-later
// The 80 x 25 text screen that the dialogue and the results are written on when the console is
// in the window, as the text mode of the game's machines showed them: what is written goes
// on at the cursor, wraps at the right edge and scrolls the screen up at the bottom.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console_font.h"

struct Surface;

constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int textScreenWidth = textColumns * glyphWidth;  // 640
constexpr int textScreenHeight = textRows * glyphHeight;   // 400
constexpr std::uint8_t textForeground = 7;                 // light grey
constexpr std::uint8_t textBackground = 0;
// Our own lines (the help under a question, the keys line) are cyan, so they never pass for
// what the game wrote.
constexpr std::uint8_t textHelpColour = 3;
// The cursor is the two bottom rows of its cell, as the text mode's default cursor was.
constexpr int cursorFirstRow = 14;

struct TextScreen {
    std::array<std::uint8_t, textColumns * textRows> cells{};  // character bytes, row by row
    int column = 0;
    int row = 0;
    // Drawn over the screen, never held in its cells (so never part of what standard output
    // holds): the help on the row under the cursor and the keys line on the bottom row. While
    // reservedRows is above 0 the cells stop that many rows short of the bottom: a write scrolls
    // the screen up first, so the help and the keys line always have their rows.
    std::string help;
    std::string keysLine;
    int reservedRows = 0;
};

extern TextScreen textScreen;

// Blank screen, cursor at the top left.
void resetTextScreen();
// Writes bytes as the console writes them: a line end ("\n") goes to the start of the next
// line, "\r" to the start of this one, a tab to the next multiple of 8, a backspace one
// column back on the same line, a bell nowhere; every other byte is shown.
void textScreenWrite(std::string_view bytes);
// The line editor's backspace: the character before the cursor disappears and the cursor takes
// its place, up to the line above when the answer had wrapped.
void textScreenRubOut();
std::uint8_t textScreenAt(int column, int row);
// Keeps the bottom `rows` rows free of text from now on (0 gives them back), scrolling the
// screen up now when the cursor is in them.
void textScreenReserveRows(int rows);
// Draws the whole text screen into a 640 x 400 surface, with the cursor when shown.
void drawTextScreen(Surface& surface, bool cursorShown);
