// SPDX-License-Identifier: GPL-3.0-or-later
// Answer lines read as the console reads typed ones: the one reading rule for a demo's answers,
// wherever they are read (the console in a replay, the check of a demo's answers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t maxTextLength = 255;

struct ScriptedAnswer {
    std::string text;
    int line;  // line of the demo file, for messages
};

struct AnswerLines {
    std::vector<ScriptedAnswer> lines;
    std::size_t next = 0;
    std::string keyAnswer;  // the line that single-key reads are taking apart
    std::size_t keyPos = 0;
    bool inKeyAnswer = false;
};

enum class LineRead : std::uint8_t { Taken, Ended, NotANumber };

// The next line, cut to 255 characters.
LineRead readAnswerLine(AnswerLines& a, std::string& out);
// Takes lines until one holds a whole number and reads its first word (see parseWholeNumber).
LineRead readAnswerNumber(AnswerLines& a, std::int16_t& out);
// One key: the characters of the next line one by one, then Enter (13) at its end.
LineRead readAnswerKey(AnswerLines& a, std::uint8_t& out);

// Parses the whole-number token of a line the way the console reads a number: returns false
// for a line with nothing but blanks, throws nothing; sets *bad when the token is not a number
// in -32768..32767.
bool parseWholeNumber(std::string_view line, std::int16_t& value, bool& bad);
