// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogue's answers given as flags: a flag's answer is taken as if it had been typed at
// its question (the demo's answer lines give the others), a recording writes it as an answer
// line, a terminal shows it where the typed answer's echo would be, and a value the dialogue
// would refuse ends the program with code 2 before anything starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

class AnswerFlags : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
    }
};

const char* const raceKeys = "keys 40 0 77\nkeys 90 0 75\nkeys 300 27\n";

std::string demoWith(const std::string& answerLines) { return "demo 1\nseeds 77 4242\n" + answerLines + raceKeys; }

// The answer lines of a demo file, in order.
std::vector<std::string> answersOf(const std::string& demo) {
    std::vector<std::string> out;
    for (const std::string& line : linesOf(demo))
        if (line.rfind("answer ", 0) == 0) out.push_back(line.substr(7));
    return out;
}

}  // namespace

TEST_F(AnswerFlags, AFlagsAnswerRacesAsTheSameAnswerTyped) {
    struct Case {
        const char* what;
        const std::string* binary;
        std::vector<std::string> flags;
        std::string demoAnswers;   // what the demo still answers
        std::string typedAnswers;  // the same race with every answer typed
    };
    const Case cases[] = {
        {"all five",
         &duorace,
         {"--players", "1", "--arrow", "a", "--track", "ring", "--speed", "3", "--weather", "w"},
         "",
         "answer 1\nanswer a\nanswer ring\nanswer 3\nanswer w\n"},
        {"some, the others asked",
         &duorace,
         {"--players=2", "--weather=o"},
         "answer n\nanswer ring\nanswer 5\n",
         "answer 2\nanswer n\nanswer ring\nanswer 5\nanswer o\n"},
        {"read by the dialogue's rules: blanks, a negative speed",
         &duorace,
         {"--players", " 0 ", "--speed", "-5", "--track", "ring"},
         "answer n\nanswer s\n",
         "answer 0\nanswer n\nanswer ring\nanswer -5\nanswer s\n"},
        {"an empty track name races on the default track",
         &duorace,
         {"--track=", "--arrow", "n"},
         "answer 1\nanswer 0\nanswer c\n",
         "answer 1\nanswer n\nanswer \nanswer 0\nanswer c\n"},
        {"solorace",
         &solorace,
         {"--players", "1", "--speed", "2"},
         "answer n\nanswer ring\nanswer s\n",
         "answer 1\nanswer n\nanswer ring\nanswer 2\nanswer s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("typed.demo", demoWith(c.typedAnswers));
        writeText("flags.demo", demoWith(c.demoAnswers));
        const ProgramRun typed =
            runBinary(*c.binary, {"--headless", "--replay", "typed.demo", "--trace", "typed.trace"});
        std::vector<std::string> args{"--headless",  "--replay", "flags.demo", "--trace",
                                      "flags.trace", "--record", "flags.rec"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProgramRun flags = runBinary(*c.binary, args);
        ASSERT_EQ(typed.exitCode, 0) << typed.err;
        ASSERT_EQ(flags.exitCode, 0) << flags.err;
        // Standard output that is no terminal holds no echoes, typed or given.
        EXPECT_EQ(flags.out, typed.out);
        EXPECT_EQ(flags.err, typed.err);
        const std::string trace = readText("typed.trace");
        EXPECT_GT(linesOf(trace).size(), 100u);
        EXPECT_EQ(readText("flags.trace"), trace);
        // The recording holds every answer as a typed line, and replays alone to the same race.
        const std::vector<std::string> expected = answersOf(c.typedAnswers);
        // A flag's number is recorded as given, a negative speed too, as a typed one is.
        EXPECT_EQ(answersOf(readText("flags.rec")), expected);
        const ProgramRun again =
            runBinary(*c.binary, {"--headless", "--replay", "flags.rec", "--trace", "again.trace"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readText("again.trace"), trace);
    }
}

TEST_F(AnswerFlags, AValueTheDialogueWouldRefuseEndsWithCodeTwoBeforeAnythingStarts) {
    struct Case {
        const std::string* binary;
        std::vector<std::string> flags;
        const char* message;  // part of the line on stderr
    };
    const Case cases[] = {
        {&duorace, {"--players", "3"}, "--players \"3\" is not a player count of duorace (0 to 2)"},
        {&duorace, {"--players=-1"}, "--players \"-1\" is not a player count"},
        {&solorace, {"--players", "2"}, "--players \"2\" is not a player count of solorace (0 to 1)"},
        {&duorace, {"--players", "1x"}, "--players \"1x\" is not a whole number"},
        {&duorace, {"--players", ""}, "--players \"\" is not a whole number"},
        {&duorace, {"--players"}, "--players needs a value"},
        {&duorace, {"--arrow", "A"}, "--arrow \"A\" is neither a"},
        {&duorace, {"--arrow", "a "}, "--arrow \"a \" is neither a"},
        {&duorace, {"--speed", "fast"}, "--speed \"fast\" is not a whole number from -32768 to 32767"},
        {&duorace, {"--speed=32768"}, "--speed \"32768\" is not a whole number"},
        {&duorace, {"--weather", "x"}, "--weather \"x\" is not one of s, w, o and c"},
        {&duorace, {"--weather", "sw"}, "--weather \"sw\" is not one of"},
        {&duorace, {"--weather="}, "--weather \"\" is not one of"},
        {&duorace, {"--track", "ring\nzakl"}, "holds a line end"},
        // A good answer does not let a bad one through, whatever their order.
        {&duorace, {"--players", "1", "--speed", "x", "--weather", "s"}, "--speed \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A window would be the first thing to start: it must not.
        std::vector<std::string> args{"--record", "r.demo"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProgramRun r = runBinary(*c.binary, args, "1\nn\n\n100\ns", 20.0, {"SDL_VIDEODRIVER=dummy"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::ifstream("r.demo").good());
    }
}

// On a terminal a given answer shows after its prompt as the typed one's echo would; the
// weather key, read without echo, does not.
TEST_F(AnswerFlags, ATerminalShowsAGivenAnswerWhereItsEchoWouldBe) {
    if (std::system("script --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    writeText("d.demo", demoWith("answer n\nanswer ring\n"));
    const std::string command = "script -qec '" + duorace +
                                " --headless --replay d.demo --players 2 --speed 7 --weather c' /dev/null"
                                " > out.txt 2>&1 < /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = readText("out.txt");
    EXPECT_NE(out.find("Hrac : (0,1,2)2\r\nZluta sipka (a/n)load : "), std::string::npos) << out;
    EXPECT_NE(out.find("Speed : 7\r\nPocasi (s,w,o,c)\r\n Prvni hrac"), std::string::npos) << out;
}
