// SPDX-License-Identifier: GPL-3.0-or-later
// What a player types, piped into the real program: every answer that is not a whole number
// ends it with run-time error 106, end of input before the dialogue is done with a message and
// exit code 3, and every other line, however long or odd, is taken or rejected by the rules
// of its question. How far the dialogue got shows in the prompts written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

const char* const arrowPrompt = "Zluta sipka (a/n)";
const char* const loadPrompt = "load : (";
const char* const speedPrompt = "Speed : ";
const char* const weatherPrompt = "Pocasi (s,w,o,c)";

struct ConsoleCase {
    const char* what;
    std::string input;
    int exitCode;
    const char* lastPrompt;  // the last prompt written; the one after it must not appear
    const char* nextPrompt;  // nullptr: nothing to check after
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

const std::vector<ConsoleCase>& consoleCases() {
    static const std::vector<ConsoleCase> cases = {
        {"nothing at all", "", 3, "Hrac : (0,1,2)", arrowPrompt},
        {"a word for the players", "x\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"out of range players are read again", "3\n-1\n", 3, "Hrac : (0,1,2)", arrowPrompt},
        {"blanks and empty lines before the number", "\n  \n\t\n   2\n", 3, arrowPrompt, loadPrompt},
        {"a plus sign", "+2\n", 3, arrowPrompt, loadPrompt},
        {"minus zero", "-0\n", 3, arrowPrompt, loadPrompt},
        {"leading zeros and the rest of the line", "0002 players, please\n", 3, arrowPrompt, loadPrompt},
        {"a carriage return before the line end", "2\r\n", 3, arrowPrompt, loadPrompt},
        {"a number without a line end", "1", 3, arrowPrompt, loadPrompt},
        {"a sign alone", "-\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"two signs", "+-1\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"a digit then a letter", "2x\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"a NUL byte after the digit", std::string("2\0\n", 3), 106, "Hrac : (0,1,2)", arrowPrompt},
        {"a NUL byte before the digit",
         std::string("\0"
                     "2\n",
                     3),
         106, "Hrac : (0,1,2)", arrowPrompt},
        {"an escape sequence", "\x1b[A\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"a huge digit string", repeated('9', 5000) + "\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"32767 is a number, only out of range", "32767\n", 3, "Hrac : (0,1,2)", arrowPrompt},
        {"-32768 is a number, only out of range", "-32768\n", 3, "Hrac : (0,1,2)", arrowPrompt},
        {"32768 is not a number", "32768\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"-32769 is not a number", "-32769\n", 106, "Hrac : (0,1,2)", arrowPrompt},
        {"many leading zeros", "-000000000000032768\n0\n", 3, arrowPrompt, loadPrompt},
        {"arrow answers that are not exactly a or n", "0\nA\nyes\n\n a\na \n", 3, arrowPrompt, loadPrompt},
        {"arrow a with a carriage return", "0\na\r\n", 3, loadPrompt, speedPrompt},
        {"a megabyte line is rejected, the next taken", "0\n" + repeated('a', 1 << 20) + "\nn\n", 3, loadPrompt,
         speedPrompt},
        {"a line of control bytes as the track name", "0\nn\n\x01\x02\x7f\x1b\n", 3, speedPrompt, weatherPrompt},
        {"a negative speed", "0\nn\n\n-00005\n", 3, weatherPrompt, nullptr},
        {"a word for the speed", "0\nn\n\nfast\n", 106, speedPrompt, weatherPrompt},
        {"weather keys that are ignored, then the end", "0\nn\n\n5\nSWx\x1b\r\n", 3, weatherPrompt, nullptr},
    };
    return cases;
}

TEST(ConsoleInput, EachAnswerIsTakenOrRefusedByTheRules) {
    for (const ConsoleCase& c : consoleCases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        const std::vector<std::string> before = directoryNames();
        const ProgramRun run = runBinary(DUORACE_BINARY, {}, c.input, 5.0);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find(c.lastPrompt), std::string::npos) << run.out;
        if (c.nextPrompt) {
            EXPECT_EQ(run.out.find(c.nextPrompt), std::string::npos) << run.out;
        }
        if (c.exitCode == 106) {
            EXPECT_EQ(run.err, "Runtime error 106 at reading a whole number from the console.\n");
        } else {
            EXPECT_NE(run.err.find("end of input"), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        EXPECT_EQ(directoryNames(), before);
    }
}

TEST(ConsoleInput, SoloraceEndsTheSameWayAtTheEndOfInput) {
    TempDir dir;
    writeRaceFiles();
    const ProgramRun run = runBinary(SOLORACE_BINARY, {}, "1\nn\n", 5.0);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.out.find(loadPrompt), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("end of input"), std::string::npos) << run.err;
}

// Answers of a replay are console lines too: a very long track name is cut to 255
// characters, names no file and is skipped silently.
TEST(ConsoleInput, AHundredThousandCharacterTrackNameIsSkipped) {
    TempDir dir;
    writeRaceFiles();
    const std::string demo = raceDemo(repeated('t', 100000));
    writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
    const ProgramRun run =
        runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 10.0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The name read is cut at 255 characters; no such file is found.
    EXPECT_EQ(run.err, "duorace: " + repeated('t', 255) + ".ort: not found; racing on the default track\n");
    EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
}

}  // namespace
