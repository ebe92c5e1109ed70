// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the console readers: the input is what stdin holds. Line reads over a pipe must give
// the lines cut at 255 characters with one "\r" before the line end dropped, and the whole-number
// reader must agree with a plain reading of each line's first word.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    return 0;
}
