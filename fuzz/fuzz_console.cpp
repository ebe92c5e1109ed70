// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the console readers: the input is what stdin holds. Line reads over a pipe must give
// the lines cut at 255 characters with one "\r" before the line end dropped, and the whole-number
// reader must agree with a plain reading of each line's first word. Then the answers of a run
// of line, number and key reads are recorded by the recording source, written as a demo, read
// back and replayed by the demo's reading rule: the replay must give every read the same answer.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/answers.h"
#include "core/demo_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// nullopt: nothing but blanks; else the value, or -1 << 20 for "not a number".
constexpr long notANumber = -(1L << 20);
std::optional<long> plainNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) return std::nullopt;
    std::size_t end = i;
    while (end < line.size() && !blank(line[end])) ++end;
    std::string_view word = line.substr(i, end - i);
    bool negative = false;
    if (word[0] == '+' || word[0] == '-') {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    while (word.size() > 1 && word[0] == '0') word.remove_prefix(1);
    if (word.empty() || word.size() > 5) return notANumber;
    long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return notANumber;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767) return notANumber;
    return v;
}

void checkNumber(std::string_view line) {
    std::int16_t value = 12345;
    bool bad = false;
    const bool found = parseWholeNumber(line, value, bad);
    const std::optional<long> want = plainNumber(line);
    if (found != want.has_value()) fuzzFault("parseWholeNumber disagrees on an empty line");
    if (!found) return;
    if (bad != (*want == notANumber)) fuzzFault("parseWholeNumber disagrees on what is a number");
    if (!bad && value != *want) fuzzFault("parseWholeNumber read the wrong value");
}

// Makes a pipe holding bytes the console's stdin; the old stdin comes back with the result.
int pipeIntoStdin(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) fuzzFault("pipe failed");
    if (!bytes.empty() && write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fuzzFault("pipe write failed");
    close(fds[1]);
    const int savedStdin = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    return savedStdin;
}

void restoreStdin(int savedStdin) {
    dup2(savedStdin, 0);
    close(savedStdin);
}

enum class Read { line, number, key };

struct NoNumber {};

// The console as the dialogue reads it, but a word that is no number ends the run of reads
// instead of the program.
class Console final : public AnswerSource {
public:
    void write(std::string_view) override {}
    void writeLn() override {}
    std::int16_t readNumber() override {
        std::int16_t v = 0;
        if (!consoleReadNumber(v)) throw NoNumber{};
        return v;
    }
    std::string readLine() override { return consoleReadLine(); }
    std::uint8_t readKey() override { return consoleReadKey(); }
};

// A demo's answer lines, read by their one rule.
class Replay final : public LinesSource {
public:
    explicit Replay(const std::vector<DemoAnswer>& answers) : LinesSource(lines_) {
        for (const DemoAnswer& a : answers) lines_.lines.push_back({a.text, a.line});
    }

private:
    void ended() override { fuzzFault("a replay of the recording ran out of answers"); }
    void notANumber() override { throw NoNumber{}; }
    AnswerLines lines_;
};

// Each read's answer as text, for the first count reads; false once a number read meets no
// number (the run ends there).
bool runReads(AnswerSource& source, const std::vector<Read>& reads, std::size_t count,
              std::vector<std::string>& answers) {
    try {
        for (std::size_t i = 0; i < count && i < reads.size(); ++i) {
            if (reads[i] == Read::line)
                answers.push_back(source.readLine());
            else if (reads[i] == Read::number)
                answers.push_back(std::to_string(source.readNumber()));
            else
                answers.push_back(std::to_string(source.readKey()));
        }
    } catch (const NoNumber&) {
        return false;
    }
    return true;
}

// Console -> recording -> demo file -> replay. The first four bytes choose sixteen reads, the
// rest is stdin, followed by enough lines "1" that no read meets the end of input.
void checkRecordingReplays(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t readCount = 16;
    if (size < 4 || size > 40000) return;
    std::vector<Read> reads;
    for (std::size_t i = 0; i < readCount; ++i) {
        const int bits = (data[i / 4] >> ((i % 4) * 2)) & 3;
        reads.push_back(bits == 0 ? Read::line : bits == 1 ? Read::number : Read::key);
    }
    std::string input(reinterpret_cast<const char*>(data + 4), size - 4);
    input += "\n";
    for (std::size_t i = 0; i <= readCount; ++i) input += "1\n";

    const int savedStdin = pipeIntoStdin(input);
    resetConsole();
    Console console;
    AnswerRecording recording;
    RecordingSource recorded(console, recording);
    std::vector<std::string> typed;
    runReads(recorded, reads, readCount, typed);
    Demo demo{};
    demo.seeds[0] = 1;
    demo.seeds[1] = 2;
    for (const std::string& a : recordedAnswers(recording)) demo.answers.push_back({a, 0});
    demo.keys.push_back({1, 27});
    restoreStdin(savedStdin);

    Demo read{};
    std::string error;
    if (!readDemoText(formatDemo(demo), read, error)) fuzzFault("a recorded demo is refused");
    Replay replay(read.answers);
    // A run cut short by a word that is no number replays up to that read.
    std::vector<std::string> again;
    if (!runReads(replay, reads, typed.size(), again)) fuzzFault("a recorded number is no number on replay");
    if (again != typed) fuzzFault("a replay of the recording gave another answer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkNumber(input);

    // The lines as the console must deliver them.
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < input.size();) {
        std::size_t end = input.find('\n', pos);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > maxTextLength) line.resize(maxTextLength);
        lines.push_back(line);
        pos = end + 1;
    }

    // Feed stdin from a pipe holding the input; a pipe holds 64 KiB, so cap what is fed.
    if (size > 60000) return 0;
    int fds[2];
    if (pipe(fds) != 0) fuzzFault("pipe failed");
    if (size > 0 && write(fds[1], data, size) != static_cast<ssize_t>(size)) fuzzFault("pipe write failed");
    close(fds[1]);
    const int savedStdin = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    resetConsole();
    for (const std::string& want : lines) {
        const std::string got = consoleReadLine();
        if (got != want) fuzzFault("consoleReadLine gave another line");
        checkNumber(got);
    }
    dup2(savedStdin, 0);
    close(savedStdin);
    resetConsole();
    checkRecordingReplays(data, size);
    return 0;
}
