// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing demo files.
#include "core/demo_file.h"

#include <charconv>

namespace {

bool parseUnsigned(std::string_view s, std::uint64_t max, std::uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v > max) return false;
    out = v;
    return true;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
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
        const auto c = static_cast<unsigned char>(ch);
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

}  // namespace

bool parseDemo(const std::string& text, Demo& demo, std::string& error) {
    demo = Demo{};
    bool sawHeader = false;
    bool sawSeeds = false;
    bool sawEsc = false;
    int lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // "\r\n" ends a line as "\n" does, as on the console; a "\r" that belongs to an answer
        // is written "\x0d".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line)
            if (c == '\0') return fail("holds a NUL byte");
        if (line.empty() || line.front() == '#') continue;
        if (!sawHeader) {
            const auto w = words(line);
            if (w.size() != 2 || w[0] != "demo" || w[1] != "1") return fail("a demo starts with \"demo 1\"");
            sawHeader = true;
            continue;
        }
        if (line.substr(0, 6) == "answer" && (line.size() == 6 || line[6] == ' ')) {
            demo.answers.push_back({unescapeAnswer(line.size() > 7 ? line.substr(7) : std::string_view{}), lineNo});
            continue;
        }
        const auto w = words(line);
        if (w.empty()) return fail("holds nothing but blanks");
        if (w[0] == "seeds") {
            if (sawSeeds) return fail("a second \"seeds\" line");
            if (w.size() != 3) return fail("\"seeds\" takes two numbers");
            for (int i = 0; i < 2; ++i) {
                std::uint64_t v;
                if (!parseUnsigned(w[static_cast<std::size_t>(i) + 1], 4294967295ULL, v))
                    return fail("a seed is a whole number from 0 to 4294967295");
                demo.seeds[i] = static_cast<std::uint32_t>(v);
            }
            sawSeeds = true;
        } else if (w[0] == "keys") {
            if (w.size() < 3) return fail("\"keys\" takes a pass and at least one key code");
            std::uint64_t pass;
            if (!parseUnsigned(w[1], static_cast<std::uint64_t>(maxDemoPass), pass) || pass < 1)
                return fail("a pass is a whole number from 1 to " + std::to_string(maxDemoPass));
            if (!demo.keys.empty() && static_cast<std::int64_t>(pass) < demo.keys.back().pass)
                return fail("the pass of a \"keys\" line never decreases");
            for (std::size_t i = 2; i < w.size(); ++i) {
                std::uint64_t code;
                if (!parseUnsigned(w[i], 255, code)) return fail("a key code is a whole number from 0 to 255");
                if (code == 27) sawEsc = true;
                demo.keys.push_back({static_cast<std::int64_t>(pass), static_cast<std::uint8_t>(code)});
            }
        } else {
            return fail("unknown record \"" + std::string(w[0].substr(0, 40)) + "\"");
        }
    }
    demo.lastLine = lineNo;
    // An empty file has no line 0 to name: its header belongs on line 1.
    if (lineNo == 0) lineNo = 1;
    if (!sawHeader) return fail("a demo starts with \"demo 1\"");
    if (!sawSeeds) return fail("the demo has no \"seeds\" line");
    if (!sawEsc) return fail("the demo's keys never hold Esc (27), so its race would never end");
    return true;
}

std::string formatDemo(const Demo& demo) {
    std::string out = "demo 1\n";
    out += "seeds " + std::to_string(demo.seeds[0]) + " " + std::to_string(demo.seeds[1]) + "\n";
    for (const DemoAnswer& a : demo.answers) out += "answer " + escapeAnswer(a.text) + "\n";
    for (std::size_t i = 0; i < demo.keys.size();) {
        const std::int64_t pass = demo.keys[i].pass;
        out += "keys " + std::to_string(pass);
        while (i < demo.keys.size() && demo.keys[i].pass == pass) out += " " + std::to_string(demo.keys[i++].code);
        out += "\n";
    }
    return out;
}
