// SPDX-License-Identifier: GPL-3.0-or-later
// Bad demo files given to the real programs: each is refused before anything is drawn or shown,
// with one message naming the file and the line, exit code 2, and nothing written. The one
// table of malformed demos.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/demo_file.h"
#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

const std::string head = "demo 1\nseeds 1 2\n";
const std::string answers = "answer 0\nanswer n\nanswer \nanswer 100\nanswer s\n";

struct DemoCase {
    const char* what;
    std::string text;
    int line;  // the line the message must name
};

const std::vector<DemoCase>& demoCases() {
    static const std::vector<DemoCase> cases = {
        {"another version", "demo 2\nseeds 1 2\n" + answers + "keys 1 27\n", 1},
        {"no header", "seeds 1 2\n" + answers + "keys 1 27\n", 1},
        {"a comment, then no header", "# mine\nseeds 1 2\n", 2},
        {"one seed", "demo 1\nseeds 1\n" + answers + "keys 1 27\n", 2},
        {"three seeds", "demo 1\nseeds 1 2 3\n" + answers + "keys 1 27\n", 2},
        {"a seed of 2^32", "demo 1\nseeds 4294967296 2\n" + answers + "keys 1 27\n", 2},
        {"a negative seed", "demo 1\nseeds 1 -2\n" + answers + "keys 1 27\n", 2},
        {"a seed of thirty digits", "demo 1\nseeds 1 " + std::string(30, '7') + "\n" + answers + "keys 1 27\n", 2},
        {"a second seeds line", head + "seeds 3 4\n" + answers + "keys 1 27\n", 3},
        {"pass 0", head + answers + "keys 0 27\n", 8},
        {"a pass past the largest", head + answers + "keys 100000001 27\n", 8},
        {"a pass of centuries", head + answers + "keys 1000000000000000 27\n", 8},
        {"a pass of forty digits", head + answers + "keys " + std::string(40, '9') + " 27\n", 8},
        {"a pass with a sign", head + answers + "keys +5 27\n", 8},
        {"passes that decrease", head + answers + "keys 5 1\nkeys 4 27\n", 9},
        {"a key code of 256", head + answers + "keys 5 256\n", 8},
        {"a key code with a letter", head + answers + "keys 5 2x7\n", 8},
        {"keys without a code", head + answers + "keys 5\n", 8},
        {"an unknown record", head + "answers 0\n" + answers + "keys 1 27\n", 3},
        {"a line of blanks", head + "   \t\n" + answers + "keys 1 27\n", 3},
        {"a NUL byte in an answer", head + std::string("answer 0\0\n", 10) + answers + "keys 1 27\n", 3},
        {"no seeds", "demo 1\n" + answers + "keys 1 27\n", 7},
        {"no Esc among the keys", head + answers + "keys 1 0 75\n", 8},
        {"out of answers in the dialogue", head + "answer 0\nanswer n\nkeys 1 27\n", 5},
        {"answers that never give a number", head + "answer x\n" + "keys 1 27\n", 3},
        {"an empty file", "", 1},
        {"a header with more", "demo 1 x\nseeds 1 2\nkeys 1 27\n", 1},
        {"a seed that is no number", "demo 1\nseeds 1 x\n" + answers + "keys 1 27\n", 2},
        {"keys without a pass", head + answers + "keys\nkeys 5 27\n", 8},
        {"a pass that is no number", head + answers + "keys x 27\n", 8},
        {"a negative pass", head + answers + "keys -3 27\n", 8},
        {"a negative key code", head + answers + "keys 5 -1 27\n", 8},
        {"a key code that is a letter", head + answers + "keys 5 K 27\n", 8},
        {"an unknown record after the answers", head + answers + "key 1 27\n", 8},
        {"no Esc in two keys lines", head + answers + "keys 1 75\nkeys 9 0 77\n", 9},
        {"no keys at all", head + answers, 7},
    };
    return cases;
}

TEST(DemoFiles, EachMalformedDemoIsRefusedWithItsLine) {
    for (const DemoCase& c : demoCases()) {
        for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
            SCOPED_TRACE(std::string(c.what) + ", " + binary);
            TempDir dir;
            writeRaceFiles();
            writeFile("bad.demo", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
            const std::vector<std::string> before = directoryNames();
            const ProgramRun run = runBinary(binary,
                                             {"--headless", "--replay", "bad.demo", "--record", "r.demo",
                                              "--screenshot", "s.png", "--trace", "t.txt"},
                                             "", 10.0);
            const std::string what = c.what;
            const int expectedExit = what == "answers that never give a number" ? 106 : 2;
            // Refused in the dialogue: its prompts are out already.
            const bool inDialogue = expectedExit == 106 || what == "out of answers in the dialogue";
            EXPECT_EQ(run.exitCode, expectedExit) << run.err;
            ASSERT_FALSE(run.timedOut);
            if (!inDialogue) {
                EXPECT_EQ(run.out, "") << "a refused demo shows nothing";
            }
            if (expectedExit == 2) {
                EXPECT_NE(run.err.find("bad.demo"), std::string::npos) << run.err;
                EXPECT_NE(run.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            }
            std::vector<std::string> after = directoryNames();
            // A refusal in the dialogue comes after the trace file was opened; it stays empty.
            if (std::find(after.begin(), after.end(), "t.txt") != after.end()) {
                EXPECT_TRUE(readFile("t.txt").empty());
                after.erase(std::remove(after.begin(), after.end(), "t.txt"), after.end());
            }
            EXPECT_EQ(after, before);
        }
    }
}

TEST(DemoFiles, HugePassesAndManyKeysAreHandled) {
    struct Case {
        const char* what;
        std::string keys;
        const char* lastPass;  // the pass of the last trace line
    };
    std::string manyKeys = "keys 3";
    for (int i = 0; i < 100000; ++i) manyKeys += " 107";
    manyKeys += "\nkeys 4 27\n";
    const Case cases[] = {
        {"a hundred thousand keys in one pass", manyKeys, "4"},
        {"keys far beyond the Esc are never reached", "keys 2 27\nkeys 100000000 1\n", "2"},
        {"CRLF line ends and comments", "# end\r\nkeys 2 27\r\n", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        const std::string text = head + answers + c.keys;
        writeFile("d.demo", std::vector<std::uint8_t>(text.begin(), text.end()));
        const ProgramRun run =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 5.0);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::uint8_t> trace = readFile("t.txt");
        std::string traceText(trace.begin(), trace.end());
        ASSERT_FALSE(traceText.empty());
        traceText.pop_back();
        const std::string lastLine = traceText.substr(traceText.rfind('\n') + 1);
        EXPECT_EQ(lastLine.substr(0, lastLine.find(' ')), c.lastPass);
    }
}

// Found by fuzzing: an answer line ending in two carriage returns kept one of them, so the
// demo written back from it read as another answer. One "\r" goes, as on the console, and
// the one kept is written back escaped.
TEST(DemoFiles, OneCarriageReturnBeforeTheLineEndGoesAndTheRestComeBack) {
    TempDir dir;
    writeText("d.demo", "demo 1\r\nseeds 1 2\r\nanswer n\r\r\r\nanswer \r\r\nkeys 1 27\r\n");
    Demo demo;
    std::string error;
    ASSERT_TRUE(readDemoFile("d.demo", demo, error)) << error;
    ASSERT_EQ(demo.answers.size(), 2u);
    EXPECT_EQ(demo.answers[0].text, "n\r\r");
    EXPECT_EQ(demo.answers[1].text, "\r");
    writeText("again.demo", formatDemo(demo));
    Demo again;
    ASSERT_TRUE(readDemoFile("again.demo", again, error)) << error;
    ASSERT_EQ(again.answers.size(), 2u);
    EXPECT_EQ(again.answers[0].text, demo.answers[0].text);
    EXPECT_EQ(again.answers[1].text, demo.answers[1].text);
}

// What is not a demo file is refused at once and in little memory: a device that never ends,
// a FIFO nobody writes, a folder, a file past the largest size a demo can have (a sparse one,
// so the test writes nothing). The program runs with 60 MB of address space, except under
// AddressSanitizer, whose shadow memory alone needs more.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* limitedRun = "exec \"$0\" \"$@\"";
#else
constexpr const char* limitedRun = "ulimit -v 60000; exec \"$0\" \"$@\"";
#endif
TEST(DemoFiles, WhatIsNoDemoFileIsRefusedQuicklyInLittleMemory) {
    struct Case {
        const char* what;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"an endless device", "/dev/zero", "not a regular file"},
        {"a FIFO nobody writes", "fifo", "not a regular file"},
        {"a folder", "folder", "not a regular file"},
        {"one byte past the largest demo", "big.demo", "larger than a demo can be (16777216 bytes)"},
        {"a hundred megabytes", "huge.demo", "larger than a demo can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        ASSERT_EQ(::mkfifo("fifo", 0600), 0);
        std::filesystem::create_directory("folder");
        writeFile("big.demo", std::vector<std::uint8_t>(head.begin(), head.end()));
        std::filesystem::resize_file("big.demo", maxDemoBytes + 1);
        writeFile("huge.demo", std::vector<std::uint8_t>(head.begin(), head.end()));
        std::filesystem::resize_file("huge.demo", 100 << 20);
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run =
            runBinary("/bin/sh", {"-c", limitedRun, DUORACE_BINARY, "--headless", "--replay", c.path}, "", 5.0);
        ASSERT_FALSE(run.timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The largest demo is read: a line of eight million key codes, in one pass.
TEST(DemoFiles, ADemoOfTheLargestSizeIsRead) {
    TempDir dir;
    writeRaceFiles();
    std::string text = head + answers + "keys 2 27\nkeys 3";
    text.reserve(maxDemoBytes);
    while (text.size() + 3 <= static_cast<std::size_t>(maxDemoBytes)) text += " 1";
    text += "\n";
    ASSERT_LE(text.size(), static_cast<std::size_t>(maxDemoBytes));
    writeFile("d.demo", std::vector<std::uint8_t>(text.begin(), text.end()));
    // Seconds under the sanitizers; the limit is for a stuck run only.
    const ProgramRun run = runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo"}, "", 120.0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
