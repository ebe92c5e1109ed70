// SPDX-License-Identifier: GPL-3.0-or-later
// Reading answer lines as typed lines are read.
#include "platform/answer_lines.h"

#include <string_view>

namespace {

// Hands out scripted answers as whole lines, numbers or single keys, all through one cursor in
// AnswerLines, so the kinds of read can be mixed. Line and number reads first clear inKeyAnswer,
// which drops what is left of a line that key reads had begun. Running out of lines gives Ended
// and leaves the output untouched.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

LineRead readAnswerLine(AnswerLines& a, std::string& out) {
    a.inKeyAnswer = false;
    if (a.next >= a.lines.size()) return LineRead::Ended;
    out = a.lines[a.next++].text;
    if (out.size() > maxTextLength) out.resize(maxTextLength);
    return LineRead::Taken;
}

LineRead readAnswerNumber(AnswerLines& a, std::int16_t& out) {
    a.inKeyAnswer = false;
    // The whole line, not the cut one: a number after 300 blanks is still read.
    for (;;) {
        if (a.next >= a.lines.size()) return LineRead::Ended;
        bool bad = false;
        // A blank line returns false and is used up, so the loop goes on to the next.
        if (!parseWholeNumber(a.lines[a.next++].text, out, bad)) continue;
        return bad ? LineRead::NotANumber : LineRead::Taken;
    }
}

LineRead readAnswerKey(AnswerLines& a, std::uint8_t& out) {
    if (!a.inKeyAnswer) {
        if (a.next >= a.lines.size()) return LineRead::Ended;
        a.keyAnswer = a.lines[a.next++].text;
        a.keyPos = 0;
        a.inKeyAnswer = true;
    }
    // A line "ab" takes three calls: a, b, then 13. An empty line gives 13 at once.
    if (a.keyPos < a.keyAnswer.size()) {
        out = static_cast<std::uint8_t>(a.keyAnswer[a.keyPos++]);
    } else {
        out = 13;
        a.inKeyAnswer = false;
    }
    return LineRead::Taken;
}

bool parseWholeNumber(std::string_view line, std::int16_t& value, bool& bad) {
    bad = false;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return false;
    std::size_t end = i;
    while (end < line.size() && !isBlank(line[end])) ++end;
    std::string_view token = line.substr(i, end - i);
    bool negative = false;
    std::size_t k = 0;
    // The token holds at least one character here, so token[0] exists.
    if (token[k] == '+' || token[k] == '-') {
        negative = token[k] == '-';
        ++k;
    }
    if (k == token.size()) {
        bad = true;
        return true;
    }
    long magnitude = 0;
    for (; k < token.size(); ++k) {
        const char c = token[k];
        if (c < '0' || c > '9') {
            bad = true;
            return true;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the next multiplication from overflowing. 32768 must
        // pass, since "-32768" is valid.
        if (magnitude > 32768) {
            bad = true;
            return true;
        }
    }
    const long v = negative ? -magnitude : magnitude;
    // Only an unsigned or plus-signed 32768 is caught here.
    if (v > 32767) {
        bad = true;
        return true;
    }
    value = static_cast<std::int16_t>(v);
    return true;
}
