// SPDX-License-Identifier: GPL-3.0-or-later
// The five answers of the set-up dialogue, whoever gives them: a player at the console, the
// answer lines of a demo, the flags of a launcher or the host of a network race. One record,
// one set of acceptance rules and one way to write them as the lines a player would type.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answer_lines.h"

struct Edition;

struct Answers {
    std::int16_t playerCount = 0;  // 0 to the edition's maxPlayers; cars 1..playerCount are steered by people
    bool showArrow = false;        // "a": the yellow arrow marks a car's diagonal heading
    std::string trackName;         // the track file without ".ort"; empty for the default track
    std::int16_t speed = 0;        // every car's first delay in passes, 0 or more
    char weather = 0;              // 's', 'w', 'o' or 'c': the set of tile pictures; 0 before the dialogue

    bool operator==(const Answers&) const = default;
};

// The answers of this run, as the dialogue left them.
extern Answers answers;

// What the dialogue accepts; anything else it reads again.
bool playerCountAccepted(const Edition& ed, int count);
bool arrowAnswerAccepted(std::string_view line);
bool weatherAccepted(int key);
// A negative speed is taken as 0: a car cannot move more than once a pass.
std::int16_t speedAccepted(std::int16_t typed);

// The lines a player types to give these answers, in the dialogue's order; a demo holds them
// as its answer lines, and the dialogue reads them back to the same answers.
std::vector<std::string> answerLines(const Answers& a);

enum class Question : std::uint8_t { PlayerCount, Arrow, Track, Speed, Weather };

// Where the dialogue's steps read from and write to.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // Called after each question's prompt, before its first read.
    virtual void asking(Question) {}
    virtual void write(std::string_view text) = 0;
    virtual void writeLn() = 0;
    // A whole number as the console reads one (blank lines before it skipped).
    virtual std::int16_t readNumber() = 0;
    virtual std::string readLine() = 0;
    // One key without echo.
    virtual std::uint8_t readKey() = 0;
};

// Answer lines (a demo's, a set-up's) read by their one rule and written nowhere. What it
// means when the lines have ended, or a number's line holds none, is the reader's.
class LinesSource : public AnswerSource {
public:
    explicit LinesSource(AnswerLines& lines) : lines_(lines) {}
    void write(std::string_view) override {}
    void writeLn() override {}
    std::int16_t readNumber() override;
    std::string readLine() override;
    std::uint8_t readKey() override;

protected:
    virtual void ended() = 0;
    virtual void notANumber() = 0;

private:
    void taken(LineRead read);
    AnswerLines& lines_;
};

// The answers of dialogues as the game used them, for a recording: each line read, each number
// read (as the number), and the single keys up to each Enter as one answer.
struct AnswerRecording {
    std::vector<std::string> answers;
    std::string keys;  // the keys read since the last Enter
};
// The answers so far, the keys of an unfinished key answer as one.
const std::vector<std::string>& recordedAnswers(AnswerRecording& r);

// Another source, every answer it gives kept in a recording.
class RecordingSource final : public AnswerSource {
public:
    RecordingSource(AnswerSource& inner, AnswerRecording& into) : inner_(inner), into_(into) {}
    void asking(Question q) override { inner_.asking(q); }
    void write(std::string_view text) override { inner_.write(text); }
    void writeLn() override { inner_.writeLn(); }
    std::int16_t readNumber() override;
    std::string readLine() override;
    std::uint8_t readKey() override;

private:
    AnswerSource& inner_;
    AnswerRecording& into_;
};

// The dialogue: the title line, then each prompt, each answer read until it is accepted.
Answers askAnswers(const Edition& ed, AnswerSource& source);

// The answers the dialogue ends with when it reads these lines (a demo's answer lines), with
// the console's reading rules. False with a message in error when the lines run out first or
// a number cannot be read (which ends a run with run-time error 106).
bool answersOfLines(const Edition& ed, const std::vector<std::string>& lines, Answers& out, std::string& error);
