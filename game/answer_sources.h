// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue's two sources of typed answers: the console, and the answer lines of a replay's
// demo read as the console reads typed ones.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/answers.h"
#include "platform/answer_lines.h"

// The console: the prompts on standard output (and the window's text screen), the answers
// typed there. A word that is no whole number where one is asked is run-time error 106.
class ConsoleSource final : public AnswerSource {
public:
    void write(std::string_view text) override;
    void writeLn() override;
    std::int16_t readNumber() override;
    std::string readLine() override;
    std::uint8_t readKey() override;
};

// A replay's answers: its demo's lines, and the file's name and last line for messages.
struct DemoAnswers {
    AnswerLines lines;
    std::string demoName;
    int lastLine = 0;
};

// A replay's console: the prompts written as always, the answers read from the demo. A
// dialogue its lines do not complete ends the program (code 2, naming the demo and its last
// line); a number's line that holds none is run-time error 106, as a typed one is.
class DemoSource final : public LinesSource {
public:
    explicit DemoSource(DemoAnswers& demo) : LinesSource(demo.lines), demo_(demo) {}
    void write(std::string_view text) override;
    void writeLn() override;

private:
    void ended() override;
    void notANumber() override;
    DemoAnswers& demo_;
};
