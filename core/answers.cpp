// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue's steps and rules, over any source of answers.
#include "core/answers.h"

#include "core/edition.h"
#include "platform/console.h"
#include "platform/key_codes.h"

Answers answers;

bool playerCountAccepted(const Edition& ed, int count) { return count >= 0 && count <= ed.maxPlayers; }

bool arrowAnswerAccepted(std::string_view line) { return line == "a" || line == "n"; }

bool weatherAccepted(int key) { return key == 's' || key == 'w' || key == 'o' || key == 'c'; }

std::int16_t speedAccepted(std::int16_t typed) { return typed < 0 ? std::int16_t{0} : typed; }

std::vector<std::string> answerLines(const Answers& a) {
    return {std::to_string(a.playerCount), a.showArrow ? "a" : "n", a.trackName, std::to_string(a.speed),
            a.weather != 0 ? std::string(1, a.weather) : std::string()};
}

Answers askAnswers(const Edition& ed, AnswerSource& source) {
    Answers a;
    source.writeLn();
    source.write(ed.title);
    source.writeLn();

    source.write(ed.playerPrompt);
    source.asking(Question::PlayerCount);
    do {
        a.playerCount = source.readNumber();
    } while (!playerCountAccepted(ed, a.playerCount));

    source.write("Zluta sipka (a/n)");
    source.asking(Question::Arrow);
    std::string arrow;
    do {
        arrow = source.readLine();
    } while (!arrowAnswerAccepted(arrow));
    a.showArrow = arrow == "a";

    source.write(ed.loadPrompt);
    source.asking(Question::Track);
    a.trackName = source.readLine();

    source.write("Speed : ");
    source.asking(Question::Speed);
    a.speed = speedAccepted(source.readNumber());

    source.write("Pocasi (s,w,o,c)");
    source.asking(Question::Weather);
    std::uint8_t key;
    do {
        key = source.readKey();
    } while (!weatherAccepted(key));
    a.weather = static_cast<char>(key);
    return a;
}

namespace {

struct LinesEnded {};
struct NotANumber {};

// The lines of a demo read as the scripted console reads them: a key read takes the next line
// apart character by character and gives Enter (13) at its end.
class LineSource final : public AnswerSource {
public:
    explicit LineSource(const std::vector<std::string>& lines) : lines_(lines) {}
    void write(std::string_view) override {}
    void writeLn() override {}
    std::int16_t readNumber() override {
        for (;;) {
            const std::string line = readLine();
            std::int16_t value = 0;
            bool bad = false;
            if (!parseWholeNumber(line, value, bad)) continue;
            if (bad) throw NotANumber{};
            return value;
        }
    }
    std::string readLine() override {
        inKey_ = false;
        std::string line = next();
        if (line.size() > maxTextLength) line.resize(maxTextLength);
        return line;
    }
    std::uint8_t readKey() override {
        if (!inKey_) {
            key_ = next();
            keyPos_ = 0;
            inKey_ = true;
        }
        if (keyPos_ < key_.size()) return static_cast<std::uint8_t>(key_[keyPos_++]);
        inKey_ = false;
        return keyEnter;
    }

private:
    std::string next() {
        if (nextLine_ >= lines_.size()) throw LinesEnded{};
        return lines_[nextLine_++];
    }
    const std::vector<std::string>& lines_;
    std::size_t nextLine_ = 0;
    std::string key_;
    std::size_t keyPos_ = 0;
    bool inKey_ = false;
};

}  // namespace

bool answersOfLines(const Edition& ed, const std::vector<std::string>& lines, Answers& out, std::string& error) {
    LineSource source(lines);
    try {
        out = askAnswers(ed, source);
        return true;
    } catch (const LinesEnded&) {
        error = "the answers end before the set-up dialogue is complete";
    } catch (const NotANumber&) {
        error = "an answer that must be a whole number is not one";
    }
    return false;
}
