// SPDX-License-Identifier: GPL-3.0-or-later
// Files read line by line: lines that straddle the reader's 64 KiB pieces, a last line without
// its "\n", a reader that stops, and the bound on a file's size.
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace {

struct Lines {
    LinesRead result;
    std::vector<std::string> lines;
};

Lines readLines(const std::string& path, std::int64_t maxBytes, std::size_t stopAfter = 1000) {
    Lines r;
    int error = 0;
    r.result = readFileLines(
        path, maxBytes,
        [&](std::string_view line) {
            r.lines.emplace_back(line);
            return r.lines.size() < stopAfter;
        },
        error);
    return r;
}

TEST(RegularFileLines, EachLineArrivesWholeWhereverThePiecesOfTheReadEnd) {
    TempDir dir;
    const std::string across(70000, 'x');  // longer than one piece of the read
    const std::string atEdge(65535, 'y');  // its "\n" is the last byte of the first piece
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a last line without its end", "one\ntwo", {"one", "two"}},
        {"empty lines kept", "\n\nthree\n", {"", "", "three"}},
        {"a line across two pieces", "a\n" + across + "\nb\n", {"a", across, "b"}},
        {"a line ending on a piece's last byte", atEdge + "\nafter\n", {atEdge, "after"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText("f.txt", c.text);
        const Lines r = readLines("f.txt", 1 << 20);
        EXPECT_EQ(r.result, LinesRead::AllRead);
        EXPECT_EQ(r.lines, c.lines);
    }
}

TEST(RegularFileLines, AReaderThatStopsGetsNoFurtherLineAndALargeFileNone) {
    TempDir dir;
    writeText("f.txt", "one\ntwo\nthree\n");
    const Lines stopped = readLines("f.txt", 1 << 20, 2);
    EXPECT_EQ(stopped.result, LinesRead::Stopped);
    EXPECT_EQ(stopped.lines, (std::vector<std::string>{"one", "two"}));
    const Lines large = readLines("f.txt", 13);
    EXPECT_EQ(large.result, LinesRead::TooLarge);
    EXPECT_TRUE(large.lines.empty());
    EXPECT_EQ(readLines("f.txt", 14).result, LinesRead::AllRead);
}

}  // namespace
