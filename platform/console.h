// SPDX-License-Identifier: GPL-3.0-or-later
// The text console of the set-up dialogue and the results: stdin and stdout, or the text
// screen in the window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

void consoleWrite(std::string_view text);
void consoleWriteLn();
// Ends a line left open on standard output alone: the text screen in the window was cleared
// by the graphics and starts on a line of its own.
void consoleEndStdoutLine();
// A line of at most 255 characters (a longer one is cut); "\r\n" ends it like "\n".
std::string consoleReadLine();
// A whole number: blanks and empty lines before it are skipped, it ends at the next blank or
// line end and the rest of the line is discarded, whatever the line's length. Not a number,
// or outside -32768..32767: run-time error 106.
std::int16_t consoleReadInt();
// The same read, false instead of the run-time error.
bool consoleReadNumber(std::int16_t& value);
// One key without echo and without Enter; Enter gives 13.
std::uint8_t consoleReadKey();
// An answer the program gives itself (a launcher's flag, a race run again): its text shows
// where a typed answer's echo would (on a terminal; standard output that is no terminal
// never holds echoes).
void consoleEchoAnswer(std::string_view text);
// The answers a player may step through with up and down (or a pad) at the question being
// asked, in the window: a list, or whole numbers in steps of `step` when that is above 0.
void consoleOfferChoices(std::vector<std::string> choices, int step = 0);
// True when the last console write left the cursor at the start of a line.
bool consoleAtLineStart();
bool stdoutIsTerminal();

void resetConsole();
