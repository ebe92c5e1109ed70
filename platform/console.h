// SPDX-License-Identifier: GPL-3.0-or-later
// The text console of the set-up dialogue and the results: stdin and stdout, or the answers
// of a demo file in a replay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t maxTextLength = 255;

struct ScriptedAnswer {
    std::string text;
    int line;  // line of the demo file, for messages
};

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
// The same read, false instead of the run-time error. A recording keeps the number itself as
// the answer.
bool consoleReadNumber(std::int16_t& value);
// One key without echo and without Enter; Enter gives 13.
std::uint8_t consoleReadKey();
// An answer the program gives itself (a launcher's flag, a race run again): its text shows
// where a typed answer's echo would (on a terminal; standard output that is no terminal
// never holds echoes), and a recording keeps it as an answer.
void consoleEchoAnswer(std::string_view text);
void consoleRecordAnswer(std::string text);
// The answers a player may step through with up and down (or a pad) at the question being
// asked, in the window: a list, or whole numbers in steps of `step` when that is above 0.
void consoleOfferChoices(std::vector<std::string> choices, int step = 0);
// True when the last console write left the cursor at the start of a line.
bool consoleAtLineStart();
bool stdoutIsTerminal();

// Replay: answers come from the demo. demoName names the file in messages.
void consoleUseScript(std::vector<ScriptedAnswer> answers, std::string demoName, int lastLine);
// True while the answers come from a demo.
bool consoleScripted();
// The demo's answers are done with: the next dialogue is read from the player.
void consoleEndScript();
// Recording: every answer as the game used it is kept: each line read, each number read (as
// the number), and the single keys up to each Enter as one answer.
void consoleStartRecording();
const std::vector<std::string>& consoleRecording();
// While recording, the answers recorded so far become these lines: a network host records
// the answers of the set-up it sent, which are all its guest and spectators have.
void consoleRecordAnswersAs(const std::vector<std::string>& lines);

// Parses the whole-number token of a line the way consoleReadInt does: returns false for a
// line with nothing but blanks, throws nothing; sets *bad when the token is not a number.
bool parseWholeNumber(std::string_view line, std::int16_t& value, bool& bad);

void resetConsole();
