// SPDX-License-Identifier: GPL-3.0-or-later
// How the real programs end: Esc, a missing default track, pictures missing or short, a
// non-numeric answer, bad flags and demo files that are refused before anything is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

// Good answers in the order of the questions: player count, arrow, track, speed, weather. The
// empty track answer keeps the default track, and weather w makes the programs load the pictures
// whose names begin with w, which the picture cases below rely on. The text ends in a line end so
// that a keys line can follow directly.
const std::string oneAnswers = "answer 1\nanswer a\nanswer \nanswer 100\nanswer w\n";
// Initialised after oneAnswers because it is built from it; within one source file the order of
// definition decides. Key 27 is Esc, given in pass 1, so the race ends as soon as it has begun.
const std::string goodDemo = "demo 1\nseeds 1 2\n" + oneAnswers + "keys 1 27\n";

class ExitCodeTest : public ::testing::Test {
protected:
    TempDir dir;
    // The files are written by relative name, so the temporary folder has to be in place first; as
    // a member it is constructed before SetUp runs.
    void SetUp() override {
        writeGameData();
        writeText("race.demo", goodDemo);
    }
    // Plays whatever race.demo holds at the moment of the call. SetUp leaves the good one there,
    // and a test that needs other answers overwrites it first.
    ProgramRun replay(const std::string& binary = duorace) {
        return runBinary(binary, {"--replay", "race.demo", "--headless"});
    }
};

}  // namespace

TEST_F(ExitCodeTest, EscEndsWithCodeZeroForBothPrograms) {
    for (const std::string& binary : {duorace, solorace}) {
        SCOPED_TRACE(binary);
        writeText("race.demo", "demo 1\nseeds 1 2\nanswer 1\nanswer a\nanswer \nanswer 100\nanswer w\nkeys 1 27\n");
        const ProgramRun r = replay(binary);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ExitCodeTest, DefaultTrackMissingOrShortEndsWithCodeOneAndNoMessage) {
    struct Case {
        const char* what;
        // The value 1 is a marker too: it stands for a file that exists with no bytes in it, so a
        // real one-byte file cannot be expressed in this table.
        std::size_t bytes;  // size of zakl.ort, or 0 for none
    };
    constexpr Case cases[] = {{"missing", 0}, {"one byte short of the grid", 19601}, {"empty", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& binary : {duorace, solorace}) {
            // Starts from no file at all, so what the previous pass wrote cannot leak into this
            // one. Removing a file that is already gone, as for the second program in the missing
            // case, is no error.
            std::filesystem::remove("zakl.ort");
            if (c.bytes == 1) writeFile("zakl.ort", {});
            if (c.bytes > 1) writeFile("zakl.ort", std::vector<std::uint8_t>(c.bytes, 0));
            writeText("race.demo", "demo 1\nseeds 1 2\nanswer 1\nanswer a\nanswer \nanswer 100\nanswer w\nkeys 1 27\n");
            const ProgramRun r = replay(binary);
            EXPECT_EQ(r.exitCode, 1) << binary;
            EXPECT_EQ(r.err, "") << binary;
            // The dialogue ran to its end; no results are printed.
            EXPECT_NE(r.out.find("Pocasi (s,w,o,c)"), std::string::npos);
            // The results begin with this text, so its absence shows that the program stopped
            // before a race could finish.
            EXPECT_EQ(r.out.find("Prvni hrac"), std::string::npos);
        }
    }
    // The grid alone is enough: a zakl.ort of exactly 19,602 bytes races.
    std::vector<std::uint8_t> grid(19602, 0);
    // Replaces the empty file left by the last case. The demo written in the loop is still there
    // and ends with Esc, so code 0 can be expected.
    writeFile("zakl.ort", grid);
    EXPECT_EQ(replay().exitCode, 0);
}

TEST_F(ExitCodeTest, PictureMissingIsRuntimeErrorTwoAndShortOneHundred) {
    struct Case {
        const char* file;
        bool missing;  // else cut short
        int exitCode;
    };
    // Both road and car pictures are tried, from the first car file to a late one, so a check made
    // on just one kind of picture would not pass.
    constexpr Case cases[] = {
        {"wroad.ksp", true, 2},    {"wwater1.ksp", true, 2},   {"car0.ksp", true, 2},     {"car16.ksp", true, 2},
        {"wroad.ksp", false, 100}, {"wtree3.ksp", false, 100}, {"car12.ksp", false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const std::string& binary : {duorace, solorace}) {
            // Puts back the picture spoilt in the previous pass. Without this the next run could
            // stop at the old file and report the wrong name, and the second program would have no
            // whole file to shorten.
            writeGameData();
            if (c.missing) {
                std::filesystem::remove(c.file);
            } else {
                std::vector<std::uint8_t> bytes = readFile(c.file);
                // Cuts a single byte, the smallest shortage there can be, so a reader that
                // tolerates a nearly complete picture is caught.
                bytes.resize(bytes.size() - 1);
                writeFile(c.file, bytes);
            }
            const ProgramRun r = replay(binary);
            EXPECT_EQ(r.exitCode, c.exitCode) << binary << ": " << r.err;
            const std::string report = "Runtime error " + std::to_string(c.exitCode) + " at ";
            // A search backwards from position 0 can match only at the very start, so a result of
            // 0 means that stderr begins with the report.
            EXPECT_EQ(r.err.rfind(report, 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
            EXPECT_EQ(r.err.back(), '\n');
            EXPECT_EQ(r.err.substr(r.err.size() - 2), ".\n");
        }
    }
}

TEST_F(ExitCodeTest, NonNumericAnswerIsRuntimeError106) {
    struct Case {
        const char* answers;
    };
    // The second case has good answers up to the speed, where 1O0 is written with a letter O in
    // the middle. 40000 consists of digits but lies above 32767, the largest whole number taken,
    // and ends the same way as a word.
    constexpr Case cases[] = {
        {"answer zwei\n"},
        {"answer 2\nanswer a\nanswer \nanswer 1O0\n"},
        {"answer 40000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        writeText("race.demo", std::string("demo 1\nseeds 1 2\n") + c.answers + "keys 1 27\n");
        const ProgramRun r = replay();
        EXPECT_EQ(r.exitCode, 106);
        EXPECT_EQ(r.err.rfind("Runtime error 106 at ", 0), 0u) << r.err;
    }
}

TEST_F(ExitCodeTest, FlagsHelpVersionAndUsageErrors) {
    for (const std::string& binary : {duorace, solorace}) {
        SCOPED_TRACE(binary);
        const ProgramRun help = runBinary(binary, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const char* flag : {"--replay", "--record", "--headless", "--trace", "--screenshot"})
            EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
        const ProgramRun version = runBinary(binary, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_FALSE(version.out.empty());

        struct Case {
            std::vector<std::string> args;
            const char* inMessage;
        };
        const Case cases[] = {
            {{"--headless"}, "--replay"},
            {{"--headless", "--trace", "t"}, "--replay"},
            {{"--fast"}, "--fast"},
            {{"-x"}, "-x"},
            {{"replay"}, "replay"},
            {{"--replay"}, "--replay"},
            {{"--headless", "--replay"}, "--replay"},
            {{"--replay", "race.demo", "--headless", "--trace"}, "--trace"},
            {{"--record"}, "--record"},
            {{"--screenshot"}, "--screenshot"},
            {{"--replay", ""}, "--replay"},
            {{"--replay", "no-such.demo", "--headless"}, "no-such.demo"},
        };
        for (const Case& c : cases) {
            std::string shown;
            for (const std::string& a : c.args) shown += a + " ";
            SCOPED_TRACE(shown);
            // Standard input is empty, so a program that wrongly went on to the dialogue would
            // meet the end of input and finish with code 3 instead of 2.
            const ProgramRun r = runBinary(binary, c.args, "", 10);
            ASSERT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "");  // refused before the dialogue
            EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
        }
    }
}

TEST_F(ExitCodeTest, FlagValuesAttachedOrApartDoubleDashAndShortHelp) {
    const ProgramRun apart = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "apart.trace"});
    ASSERT_EQ(apart.exitCode, 0) << apart.err;
    // The closing double dash has nothing after it and must be accepted; the table below covers
    // arguments that follow one.
    const ProgramRun attached =
        runBinary(duorace, {"--replay=race.demo", "--headless", "--trace=attached.trace", "--"});
    EXPECT_EQ(attached.exitCode, 0) << attached.err;
    EXPECT_EQ(attached.out, apart.out);
    EXPECT_EQ(readText("attached.trace"), readText("apart.trace"));
    // Two empty traces would also be equal, so this gives the comparison above its meaning.
    EXPECT_FALSE(readText("apart.trace").empty());

    const ProgramRun shortHelp = runBinary(solorace, {"-h"});
    EXPECT_EQ(shortHelp.exitCode, 0);
    EXPECT_EQ(shortHelp.out, runBinary(solorace, {"--help"}).out);
    const ProgramRun version = runBinary(duorace, {"--version"});
    EXPECT_EQ(version.out.rfind("duorace ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos) << version.out;

    struct Case {
        std::vector<std::string> args;
        const char* inMessage;
    };
    // A flag that takes no value is refused when one is attached, and an attached empty value
    // counts as none. In the last case a good trace flag precedes the unknown one, to show that
    // nothing is opened before all the flags are read.
    const Case refused[] = {
        {{"--replay="}, "--replay"},
        {{"--headless=yes", "--replay", "race.demo"}, "--headless"},
        {{"--help=me"}, "--help"},
        {{"--replay=race.demo", "--", "--headless"}, "--headless"},  // no flag after --
        {{"--", "race.demo"}, "race.demo"},
        {{"--trace=t", "--fast=1"}, "--fast"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args.front());
        const ProgramRun r = runBinary(duorace, c.args, "", 10);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
    }
    // The file t is named by the last refused case; it would exist if the trace had been opened
    // before the unknown flag was noticed.
    EXPECT_FALSE(std::filesystem::exists("t"));

    // Help and version written to a full disk end with a failure, not with code 0.
    if (std::filesystem::exists("/dev/full")) {
        for (const char* flag : {"--help", "-h", "--version"}) {
            // The shell is needed for the redirection: it receives the program as $0 and the flag
            // as $1, quoted so that blanks in the path do no harm. Writes to /dev/full fail for
            // lack of space, while stderr still reaches the test.
            const ProgramRun full = runBinary("/bin/sh", {"-c", "\"$0\" \"$1\" >/dev/full", duorace, flag});
            EXPECT_NE(full.exitCode, 0) << flag;
            EXPECT_NE(full.err, "") << flag;
        }
    }
}

TEST_F(ExitCodeTest, DemoCommentsBlankLinesAndCrLfAreAccepted) {
    // The carriage returns must not become part of the answers: the arrow question takes exactly a
    // or n, and a track name holding a lone carriage return would no longer be empty and would put
    // a line on stderr.
    writeText("race.demo",
              "# a demo written by hand\r\ndemo 1\r\n\r\n# the seeds\r\nseeds 1 2\r\nanswer 2\r\nanswer a\r\n"
              "answer \r\nanswer 100\r\nanswer w\r\nkeys 1 27\r\n");
    const ProgramRun r = replay();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(ExitCodeTest, DemoThatRunsOutOfAnswersIsRefusedNamingItsLastLine) {
    struct Case {
        const char* answers;
        int lastLine;
    };
    constexpr Case cases[] = {
        {"", 3},
        {"answer 3\nanswer 5\n", 5},  // rejected counts, no good one
        {"answer 2\nanswer yes\n", 5},
        {"answer 2\nanswer a\nanswer \nanswer 100\n", 7},             // no weather answer
        {"answer 2\nanswer a\nanswer \nanswer 100\nanswer SX\n", 8},  // no weather letter in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        writeText("short.demo", std::string("demo 1\nseeds 1 2\n") + c.answers + "keys 1 27\n");
        const ProgramRun r = runBinary(duorace, {"--replay", "short.demo", "--headless"}, "", 10);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("short.demo: line " + std::to_string(c.lastLine) + ":"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Prvni hrac"), std::string::npos);
    }
}

TEST_F(ExitCodeTest, NamedTrackThatCannotBeOpenedIsSkippedWithALineOnStderr) {
    std::filesystem::create_directory("folder.ort");
    // Three ways to fail: no such file, a folder bearing the name, and a name that differs from
    // zakl.ort in its capitals, which is another file where the file system tells case apart.
    for (const char* name : {"nosuch", "folder", "ZAKL"}) {
        SCOPED_TRACE(name);
        writeText("race.demo", std::string("demo 1\nseeds 1 2\nanswer 1\nanswer a\nanswer ") + name +
                                   "\nanswer 100\nanswer w\nkeys 1 27\n");
        const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "t"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, std::string("duorace: ") + name + ".ort: not found; racing on the default track\n");
        // The default placement stays.
        EXPECT_EQ(readText("t").substr(0, 26), "1 54,53,0,0,100,1,0,0,1 55");
    }
}

// An output whose folder is missing is refused before anything starts, whichever it is.
TEST_F(ExitCodeTest, OutputFileThatCannotBeWrittenIsCodeTwoNamingIt) {
    for (const char* flag : {"--trace", "--screenshot", "--record"}) {
        SCOPED_TRACE(flag);
        // The demo is the good one from SetUp, so the output path is the sole reason for refusal.
        const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", flag, "no-such-folder/out"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("no-such-folder/out"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("its folder does not exist"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The missing folder must not be created on the way to the refusal either.
        EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
    }
}
