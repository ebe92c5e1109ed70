// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing demo files.
#include "core/demo_file.h"

#include <charconv>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/regular_file.h"

namespace {

// Turns the text of a demo into a Demo record and back. readDemoFile feeds a DemoReader one line
// at a time; line() picks the record by its first word, a handler checks it and stores it, and the
// first false return ends the reading. finish() then tests what no single line can show, such as
// missing seeds or a missing Esc. The saw flags carry what has been met from line to line, and
// error_ keeps the first fault. formatDemo writes the same records, with answers escaped so that
// they survive the line format.
bool parseUnsigned(std::string_view s, std::uint64_t max, std::uint64_t& out) {
    // The largest 64-bit value has 20 digits, so a longer word is refused outright, leading zeros
    // included. A 20-digit word can still be too large, and from_chars reports that through r.ec.
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v > max) return false;
    out = v;
    return true;
}

// Splits at runs of spaces and tabs. The words are views into s, so they last no longer than the
// text behind it.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        // After trailing blanks i and j both stand at the end, and no empty word is added.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\xHH" is the byte HH; every other byte, a backslash too, is itself.
std::string unescapeAnswer(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid, otherwise the backslash is copied as it stands:
        // "\x0d" gives 0 * 16 + 13 = 13, while "\x0" and "\xzz" stay plain text.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
            hexDigit(text[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Control bytes (a tab aside) and backslashes as "\xHH", so that every answer, a NUL or a
// "\r" at its end too, comes back byte for byte.
std::string escapeAnswer(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 128 up would be negative: they would pass for control
        // bytes and index hex out of range. As unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        // The backslash must be escaped too, or an answer holding the four characters "\x41" would
        // come back as "A". It is written "\x5c".
        if ((c < 32 && c != '\t') || c == 127 || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// One demo read line by line, so a file is never held whole: its lines go in one at a time.
class DemoReader {
public:
    // Clears whatever the caller's Demo held before, so a file that fails to open leaves an empty
    // one.
    explicit DemoReader(Demo& demo) : demo_(demo) { demo_ = Demo{}; }

    bool line(std::string_view line) {
        ++lineNo_;
        // "\r\n" ends a line as "\n" does, as on the console; a "\r" that belongs to an answer
        // is written "\x0d".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail("holds a NUL byte");
        if (line.empty() || line.front() == '#') return true;
        if (!sawHeader_) {
            const auto w = words(line);
            if (w.size() != 2 || w[0] != "demo" || w[1] != "1") return fail("a demo starts with \"demo 1\"");
            sawHeader_ = true;
            return true;
        }
        // Tested before the line is split into words, because blanks belong to an answer. One
        // space after "answer" is dropped and the rest kept, so "answer" and "answer " both give
        // an empty answer. "answers" falls through and is refused as an unknown record.
        if (line.substr(0, 6) == "answer" && (line.size() == 6 || line[6] == ' ')) {
            demo_.answers.push_back({unescapeAnswer(line.size() > 7 ? line.substr(7) : std::string_view{}), lineNo_});
            return true;
        }
        std::size_t at = 0;
        const std::string_view record = nextWord(line, at);
        if (record.empty()) return fail("holds nothing but blanks");
        if (record == "seeds") return seeds(line.substr(at));
        if (record == "keys") return keys(line.substr(at));
        if (record == "laps") return laps(line.substr(at));
        if (record == "time-trial") return timeTrial(line.substr(at));
        return fail("unknown record \"" + std::string(record.substr(0, 40)) + "\"");
    }

    bool finish(std::string& error) {
        demo_.lastLine = lineNo_;
        // An empty file has no line 0 to name: its header belongs on line 1.
        if (lineNo_ == 0) lineNo_ = 1;
        // These tests run after a stopped reading as well; the error_.empty() guards keep a line's
        // own fault from being overwritten by a missing record.
        if (error_.empty() && !sawHeader_) fail("a demo starts with \"demo 1\"");
        if (error_.empty() && !sawSeeds_) fail("the demo has no \"seeds\" line");
        if (error_.empty() && !sawEsc_) fail("the demo's keys never hold Esc (27), so its race would never end");
        error = error_;
        return error_.empty();
    }

    const std::string& error() const { return error_; }

private:
    // Returns the next word and moves at just past it; an empty result means that nothing but
    // blanks was left.
    static std::string_view nextWord(std::string_view s, std::size_t& at) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
        const std::size_t start = at;
        while (at < s.size() && s[at] != ' ' && s[at] != '\t') ++at;
        return s.substr(start, at - start);
    }

    bool fail(const std::string& what) {
        error_ = "line " + std::to_string(lineNo_) + ": " + what;
        return false;
    }

    bool seeds(std::string_view rest) {
        if (sawSeeds_) return fail("a second \"seeds\" line");
        const auto w = words(rest);
        if (w.size() != 2) return fail("\"seeds\" takes two numbers");
        for (int i = 0; i < 2; ++i) {
            std::uint64_t v;
            if (!parseUnsigned(w[static_cast<std::size_t>(i)], 4294967295ULL, v))
                return fail("a seed is a whole number from 0 to 4294967295");
            demo_.seeds[i] = static_cast<std::uint32_t>(v);
        }
        sawSeeds_ = true;
        return true;
    }

    // Demos older than the laps that end a race have no such line and end at their Esc.
    bool laps(std::string_view rest) {
        // A flag is needed here because "laps 0" is accepted and leaves demo_.laps at its default,
        // so the value can't tell whether the line was there.
        if (sawLaps_) return fail("a second \"laps\" line");
        const auto w = words(rest);
        std::uint64_t v;
        if (w.size() != 1 || !parseUnsigned(w[0], 32767, v)) return fail("\"laps\" takes one number from 0 to 32767");
        demo_.laps = static_cast<int>(v);
        sawLaps_ = true;
        return true;
    }

    bool timeTrial(std::string_view rest) {
        if (demo_.timeTrial) return fail("a second \"time-trial\" line");
        if (!words(rest).empty()) return fail("\"time-trial\" takes nothing after it");
        demo_.timeTrial = true;
        return true;
    }

    // The codes are taken one word at a time: a line of millions of them costs no list of words.
    bool keys(std::string_view rest) {
        std::size_t at = 0;
        const std::string_view passWord = nextWord(rest, at);
        // Looks ahead with a copy, so at stays before the first code for the loop below.
        std::size_t probe = at;
        if (passWord.empty() || nextWord(rest, probe).empty())
            return fail("\"keys\" takes a pass and at least one key code");
        std::uint64_t pass;
        if (!parseUnsigned(passWord, static_cast<std::uint64_t>(maxDemoPass), pass) || pass < 1)
            return fail("a pass is a whole number from 1 to " + std::to_string(maxDemoPass));
        // Equal passes are allowed, so the keys of one pass may be spread over several lines. The
        // list thus stays sorted by pass, in the order the keys were read.
        if (!demo_.keys.empty() && static_cast<std::int64_t>(pass) < demo_.keys.back().pass)
            return fail("the pass of a \"keys\" line never decreases");
        for (std::string_view w = nextWord(rest, at); !w.empty(); w = nextWord(rest, at)) {
            std::uint64_t code;
            if (!parseUnsigned(w, 255, code)) return fail("a key code is a whole number from 0 to 255");
            if (code == keyEscape) sawEsc_ = true;
            // Codes are stored as they are read: a bad code later in the line fails the demo but
            // leaves the earlier ones in it. After a false return the contents of demo are
            // incomplete.
            demo_.keys.push_back({static_cast<std::int64_t>(pass), static_cast<std::uint8_t>(code)});
        }
        return true;
    }

    Demo& demo_;
    std::string error_;
    int lineNo_ = 0;
    bool sawHeader_ = false;
    bool sawLaps_ = false;
    bool sawSeeds_ = false;
    bool sawEsc_ = false;
};

}  // namespace

bool readDemoFile(const std::string& path, Demo& demo, std::string& error) {
    DemoReader reader(demo);
    int cause = 0;
    const std::string tooLarge = "it is larger than a demo can be (" + std::to_string(maxDemoBytes) + " bytes)";
    switch (readFileLines(
        path, maxDemoBytes, [&](std::string_view line) { return reader.line(line); }, cause)) {
        case LinesRead::CannotOpen: error = std::string("cannot open it: ") + std::strerror(cause); return false;
        case LinesRead::NotRegular: error = "it is not a regular file"; return false;
        case LinesRead::TooLarge: error = tooLarge; return false;
        case LinesRead::CannotRead: error = std::string("cannot read it: ") + std::strerror(cause); return false;
        case LinesRead::AllRead:
        // Stopped means that line() returned false and has already set error_, which finish hands
        // on.
        case LinesRead::Stopped: break;
    }
    return reader.finish(error);
}

// Checks nothing: a demo without an Esc key, or with passes that decrease, is written but refused
// when read back.
std::string formatDemo(const Demo& demo) {
    std::string out = "demo 1\n";
    out += "seeds " + std::to_string(demo.seeds[0]) + " " + std::to_string(demo.seeds[1]) + "\n";
    for (const DemoAnswer& a : demo.answers) out += "answer " + escapeAnswer(a.text) + "\n";
    if (demo.laps > 0) out += "laps " + std::to_string(demo.laps) + "\n";
    if (demo.timeTrial) out += "time-trial\n";
    // Consecutive keys of the same pass share a line: codes 72 and 27 at pass 5 become "keys 5 72
    // 27". The inner loop moves i on, and takes at least the key that pass came from.
    for (std::size_t i = 0; i < demo.keys.size();) {
        const std::int64_t pass = demo.keys[i].pass;
        out += "keys " + std::to_string(pass);
        while (i < demo.keys.size() && demo.keys[i].pass == pass) out += " " + std::to_string(demo.keys[i++].code);
        out += "\n";
    }
    return out;
}
