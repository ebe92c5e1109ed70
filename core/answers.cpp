// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue's steps and rules, over any source of answers.
#include "core/answers.h"

#include "core/edition.h"
#include "platform/answer_lines.h"
#include "platform/key_codes.h"

// Runs the set-up dialogue over an abstract source, so one sequence of prompts and acceptance
// rules serves whatever supplies the answers. Each question takes its reads in a fixed order, and
// a refused answer is simply read again from the same source. A recording wrapper passes reads
// through and keeps what came back, refused answers included, so replaying the record meets the
// same refusals. A line-backed source hands exhausted or non-numeric input to hooks that its
// subclass defines.
Answers answers;

bool playerCountAccepted(const Edition& ed, int count) { return count >= 0 && count <= ed.maxPlayers; }

bool arrowAnswerAccepted(std::string_view line) { return line == "a" || line == "n"; }

bool weatherAccepted(int key) { return key == 's' || key == 'w' || key == 'o' || key == 'c'; }

std::int16_t speedAccepted(std::int16_t typed) { return typed < 0 ? std::int16_t{0} : typed; }

std::vector<std::string> answerLines(const Answers& a) {
    // Weather 0 becomes an empty line, not a string holding a NUL character.
    return {std::to_string(a.playerCount), a.showArrow ? "a" : "n", a.trackName, std::to_string(a.speed),
            a.weather != 0 ? std::string(1, a.weather) : std::string()};
}

namespace {

void recordAnswer(AnswerRecording& r, std::string text) {
    // Pending keys go in first, so the answers stay in the order they were read.
    recordedAnswers(r);
    r.answers.push_back(std::move(text));
}

}  // namespace

// Asking has an effect: pending keys become a finished answer. After key x, a call here and then
// s, the record holds "x" and "s" instead of "xs".
const std::vector<std::string>& recordedAnswers(AnswerRecording& r) {
    if (!r.keys.empty()) {
        r.answers.push_back(r.keys);
        r.keys.clear();
    }
    return r.answers;
}

std::int16_t RecordingSource::readNumber() {
    // The number is the answer, however many blanks, empty lines and other words came with it.
    const std::int16_t value = inner_.readNumber();
    recordAnswer(into_, std::to_string(value));
    return value;
}

std::string RecordingSource::readLine() {
    std::string line = inner_.readLine();
    recordAnswer(into_, line);
    return line;
}

std::uint8_t RecordingSource::readKey() {
    const std::uint8_t key = inner_.readKey();
    // Enter closes the answer and is not stored itself; with no keys pending it adds an empty
    // answer.
    if (key == keyEnter) {
        into_.answers.push_back(into_.keys);
        into_.keys.clear();
    } else {
        into_.keys.push_back(static_cast<char>(key));
    }
    return key;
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

// A demo's lines read by the console's rule for them.
class LineSource final : public LinesSource {
public:
    // The base only binds its reference here, before lines_ is constructed; the lines are filled
    // in afterwards.
    explicit LineSource(const std::vector<std::string>& lines) : LinesSource(lines_) {
        for (const std::string& l : lines) lines_.lines.push_back({l, 0});
    }

private:
    // Throwing is what leaves the dialogue's retry loops; returning would feed them the same
    // refused default forever.
    void ended() override { throw LinesEnded{}; }
    void notANumber() override { throw NotANumber{}; }
    AnswerLines lines_;
};

}  // namespace

bool answersOfLines(const Edition& ed, const std::vector<std::string>& lines, Answers& out, std::string& error) {
    LineSource source(lines);
    try {
        // The assignment happens only when the dialogue completes, so a failure leaves out
        // unchanged.
        out = askAnswers(ed, source);
        return true;
    } catch (const LinesEnded&) {
        error = "the answers end before the set-up dialogue is complete";
    } catch (const NotANumber&) {
        error = "an answer that must be a whole number is not one";
    }
    return false;
}

std::int16_t LinesSource::readNumber() {
    std::int16_t value = 0;
    taken(readAnswerNumber(lines_, value));
    return value;
}

std::string LinesSource::readLine() {
    std::string line;
    taken(readAnswerLine(lines_, line));
    return line;
}

std::uint8_t LinesSource::readKey() {
    std::uint8_t key = 0;
    taken(readAnswerKey(lines_, key));
    return key;
}

// If a hook returns instead of throwing, the caller goes on to return whatever its value then
// holds.
void LinesSource::taken(LineRead read) {
    if (read == LineRead::Ended) ended();
    if (read == LineRead::NotANumber) notANumber();
}
