// SPDX-License-Identifier: GPL-3.0-or-later
// The game's demo reader over real files: how it splits lines (a last line without its line
// end, "\r\n", empty lines, a line across its reads), the bounds of each number and of the
// file, and what it refuses before reading.
#include "core/demo_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

struct ReadDemo {
    bool ok = false;
    Demo demo{};
    std::string error;
};

ReadDemo readDemoText(const std::string& text, const std::string& name = "t.demo") {
    writeText(name, text);
    ReadDemo r;
    r.ok = readDemoFile(name, r.demo, r.error);
    return r;
}

std::vector<int> answerLinesOf(const Demo& demo) {
    std::vector<int> lines;
    for (const DemoAnswer& a : demo.answers) lines.push_back(a.line);
    return lines;
}

// The reader takes its file in reads of 64 KiB: a line that starts before this many bytes
// and ends after them is taken in two pieces.
constexpr std::size_t readSize = 1 << 16;

// An answer line whose "\r" is the last byte of the first read and whose "\n" the first of
// the second.
std::string crlfAcrossTheFirstRead() {
    const std::string head = "demo 1\nseeds 1 2\nanswer ";
    return head + std::string(readSize - 1 - head.size(), 'q') + "\r\nkeys 1 27\n";
}

// A keys line from below the first read's end to the end of the file, without a line end.
std::string lastKeysAcrossTheFirstRead() {
    std::string text = "demo 1\nseeds 1 2\nkeys 1";
    while (text.size() < readSize + 100) text += " 75";
    return text + " 27";
}

std::string formattedKeys(std::size_t count) {
    std::string line = "keys 1";
    for (std::size_t i = 0; i < count; ++i) line += " 75";
    return line + " 27\n";
}

TEST(DemoReader, TakesEachWayALineCanEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::string demo;  // as formatDemo writes what was read
        std::vector<int> answerLines;
        int lastLine;
    };
    const std::string head = "demo 1\nseeds 1 2\n";
    const Case cases[] = {
        {"every line ended", head + "answer 1\nkeys 4 27\n", head + "answer 1\nkeys 4 27\n", {3}, 4},
        {"the last line without its line end", head + "answer 1\nkeys 4 27", head + "answer 1\nkeys 4 27\n", {3}, 4},
        {"an answer last, without its line end",
         head + "keys 4 27\nanswer osm",
         head + "answer osm\nkeys 4 27\n",
         {4},
         4},
        {"an empty answer last, without its line end",
         head + "keys 4 27\nanswer",
         head + "answer \nkeys 4 27\n",
         {4},
         4},
        {"CRLF line ends", "demo 1\r\nseeds 1 2\r\nanswer 1\r\nkeys 4 27\r\n", head + "answer 1\nkeys 4 27\n", {3}, 4},
        {"CRLF, the last line without its line end",
         "demo 1\r\nseeds 1 2\r\nanswer a\r\nkeys 4 27",
         head + "answer a\nkeys 4 27\n",
         {3},
         4},
        {"a lone \"\\r\" last", head + "keys 4 27\r", head + "keys 4 27\n", {}, 3},
        {"empty lines and comments counted",
         "\n\ndemo 1\n\r\n# mine\nseeds 1 2\n\nanswer 0\n\nkeys 4 27\n\n",
         head + "answer 0\nkeys 4 27\n",
         {8},
         11},
        {"a last empty line without its line end", head + "keys 4 27\n\r", head + "keys 4 27\n", {}, 4},
        {"\"\\r\\n\" across two reads",
         crlfAcrossTheFirstRead(),
         head + "answer " + std::string(readSize - 1 - (head.size() + 7), 'q') + "\nkeys 1 27\n",
         {3},
         4},
        {"a last line across two reads, without its line end",
         lastKeysAcrossTheFirstRead(),
         head + formattedKeys((lastKeysAcrossTheFirstRead().size() - head.size() - 6 - 3) / 3),
         {},
         3},
        {"the largest numbers",
         "demo 1\nseeds 4294967295 0\nkeys 100000000 255 27",
         "demo 1\nseeds 4294967295 0\nkeys 100000000 255 27\n",
         {},
         3},
        {"blanks and tabs between words", "demo\t1 \nseeds  1\t2\nkeys 4   0\t27  ", head + "keys 4 0 27\n", {}, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadDemo r = readDemoText(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(formatDemo(r.demo), c.demo);
        EXPECT_EQ(answerLinesOf(r.demo), c.answerLines);
        EXPECT_EQ(r.demo.lastLine, c.lastLine);
    }
}

TEST(DemoReader, RefusesALineWithItsNumberWhereverTheLineEnds) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const std::string head = "demo 1\nseeds 1 2\n";
    const Case cases[] = {
        {"a seed past the largest", "demo 1\nseeds 4294967296 0\nkeys 1 27\n",
         "line 2: a seed is a whole number from 0 to 4294967295"},
        {"a pass past the largest", head + "keys 100000001 27\n",
         "line 3: a pass is a whole number from 1 to 100000000"},
        {"a key code past the largest", head + "keys 1 256 27\n", "line 3: a key code is a whole number from 0 to 255"},
        {"a fault on the last line without its line end", head + "keys 1 27\nkeys 0 27",
         "line 4: a pass is a whole number from 1 to 100000000"},
        {"a fault on a last CRLF line", head + "keys 1 27\r\nbogus\r\n", "line 4: unknown record \"bogus\""},
        {"no Esc, the last line without its line end", head + "keys 1 75",
         "line 3: the demo's keys never hold Esc (27), so its race would never end"},
        {"a NUL on the last line", head + std::string("keys 1 27\0", 10), "line 3: holds a NUL byte"},
        {"only empty lines", "\n\r\n\n", "line 3: a demo starts with \"demo 1\""},
        {"an empty file", "", "line 1: a demo starts with \"demo 1\""},
        {"a header without its line end alone", "demo 1", "line 1: the demo has no \"seeds\" line"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadDemo r = readDemoText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(DemoReader, AFileIsReadUpToTheLargestSizeADemoCanHave) {
    TempDir dir;
    const std::string demo = "demo 1\nseeds 1 2\nkeys 1 27\n";
    // A comment up to the byte limit, without a line end: one line of 16 MiB.
    std::string text = demo + "#";
    text.resize(static_cast<std::size_t>(maxDemoBytes), 'x');
    const ReadDemo largest = readDemoText(text);
    EXPECT_TRUE(largest.ok) << largest.error;
    EXPECT_EQ(largest.demo.lastLine, 4);
    const ReadDemo larger = readDemoText(text + "x");
    EXPECT_FALSE(larger.ok);
    EXPECT_EQ(larger.error, "it is larger than a demo can be (16777216 bytes)");
}

TEST(DemoReader, WhatIsNoRegularFileIsRefusedBeforeItIsRead) {
    TempDir dir;
    writeText("d.demo", "demo 1\nseeds 1 2\nkeys 1 27\n");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("folder");
    std::filesystem::create_symlink("d.demo", "link");
    struct Case {
        const char* path;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {"fifo", false, "it is not a regular file"},
        {"folder", false, "it is not a regular file"},
        {"/dev/zero", false, "it is not a regular file"},
        {"missing", false, "cannot open it: No such file or directory"},
        // A link is read as the file it leads to, as the game reads every file it is named.
        {"link", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Demo demo;
        std::string error;
        EXPECT_EQ(readDemoFile(c.path, demo, error), c.ok);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
