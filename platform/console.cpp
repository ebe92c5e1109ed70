// SPDX-License-Identifier: GPL-3.0-or-later
// Console input over a small buffered reader of fd 0, so line reads and single-key reads
// share one stream whether stdin is a terminal, a pipe or a file.
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/answer_lines.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "platform/window_console.h"
#ifdef _WIN32
// Windows' isatty says yes for NUL too; a terminal there is a console.
#include "platform/windows_text.h"
#define isatty descriptorIsConsole
#endif

namespace {

struct ConsoleState {
    char buffer[4096];
    std::size_t pos = 0;
    std::size_t len = 0;
    bool eof = false;
    bool atLineStart = true;
    bool rawRead = false;  // a single-key read is taking the next byte
};

ConsoleState con;

// The console in the window gives what a terminal gives: a line once it is typed and ended
// with Enter (its line end included), or one key at a time for a single-key read.
std::size_t fillFromWindow() {
    std::string bytes;
    if (con.rawRead) {
        bytes.push_back(static_cast<char>(windowConsoleReadKey()));
    } else {
        bytes = windowConsoleReadLine();
        bytes.push_back('\n');
    }
    const std::size_t n = std::min(bytes.size(), sizeof con.buffer);
    std::memcpy(con.buffer, bytes.data(), n);
    return n;
}

// Next byte of stdin, or -1 at end of input.
int nextByte() {
    if (con.pos >= con.len) {
        if (con.eof) return -1;
        std::fflush(stdout);
        if (windowConsoleActive()) {
            con.pos = 0;
            con.len = fillFromWindow();
            return static_cast<unsigned char>(con.buffer[con.pos++]);
        }
        ssize_t n;
        do {
            n = ::read(0, con.buffer, sizeof con.buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            con.eof = true;
            return -1;
        }
        con.pos = 0;
        con.len = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(con.buffer[con.pos++]);
}

// The byte nextByte would give, left in the buffer.
int peekByte() {
    const int c = nextByte();
    if (c >= 0) --con.pos;
    return c;
}

[[noreturn]] void endOfInput() { fatalError(3, "end of input before the set-up dialogue was complete"); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One line from stdin; false at end of input with nothing read.
bool readRawLine(std::string& out) {
    out.clear();
    int c = nextByte();
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        if (out.size() < maxTextLength + 1) out.push_back(static_cast<char>(c));
        c = nextByte();
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > maxTextLength) out.resize(maxTextLength);
    return true;
}

// A line end is "\n", "\r\n" or the end of input; a "\r" anywhere else is a byte of the line.
bool atLineEnd(int c) { return c < 0 || c == '\n' || (c == '\r' && (peekByte() < 0 || peekByte() == '\n')); }

// The whole-number rule over stdin itself, so a line of any length is read: blanks and line
// ends before the number are skipped, the number ends at a blank or the line end, the rest of
// its line is discarded. False when the word is no number in -32768..32767; end of input
// before any number ends the program.
bool readNumberFromStdin(std::int16_t& value) {
    int c = nextByte();
    while (c >= 0 && (isBlank(static_cast<char>(c)) || atLineEnd(c))) c = nextByte();
    if (c < 0) endOfInput();
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = nextByte();
    long magnitude = 0;
    bool digits = false;
    while (!atLineEnd(c) && !isBlank(static_cast<char>(c))) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768) return false;
        digits = true;
        c = nextByte();
    }
    if (!digits || (!negative && magnitude > 32767)) return false;
    while (c >= 0 && c != '\n') c = nextByte();
    value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

void consoleWrite(std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    windowConsoleWrite(text);
    con.atLineStart = text.back() == '\n';
}

void consoleWriteLn() {
    std::fputc('\n', stdout);
    windowConsoleWrite("\n");
    con.atLineStart = true;
}

void consoleEndStdoutLine() {
    std::fputc('\n', stdout);
    con.atLineStart = true;
}

void consoleEchoAnswer(std::string_view text) {
    if (windowConsoleActive()) {
        windowConsoleWrite(text);
    } else if (::isatty(1) != 0) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

void consoleOfferChoices(std::vector<std::string> choices, int step) {
    if (windowConsoleActive()) windowConsoleOfferChoices(std::move(choices), step);
}

bool consoleAtLineStart() { return con.atLineStart; }

bool stdoutIsTerminal() { return ::isatty(1) != 0; }

std::string consoleReadLine() {
    std::string line;
    if (!readRawLine(line)) endOfInput();
    con.atLineStart = true;
    return line;
}

bool consoleReadNumber(std::int16_t& value) {
    const bool read = readNumberFromStdin(value);
    con.atLineStart = true;
    return read;
}

std::int16_t consoleReadInt() {
    std::int16_t value = 0;
    if (!consoleReadNumber(value)) runtimeError(106, "reading a whole number from the console");
    return value;
}

std::uint8_t consoleReadKey() {
    int c;
    // The prompt is out before the terminal changes: whoever watches the terminal sees the
    // question first, and nothing written is left in the buffer of a raw terminal.
    std::fflush(stdout);
    if (windowConsoleActive()) {
        con.rawRead = true;
        c = nextByte();
        con.rawRead = false;
    } else {
        RawTerminal raw;
        c = nextByte();
    }
    if (c < 0) endOfInput();
    return static_cast<std::uint8_t>(c == '\n' ? 13 : c);
}

void resetConsole() { con = ConsoleState{}; }
