// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up dialogue of the real programs: each prompt once, the rejected answers, the
// results after the race, the first passes of the trace, and the end of input on a pipe.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

const std::string results0 = " Prvni hrac : 0\n Druhy hrac : 0\n Pocitac    : 0\n Pocitac    : 0\n";
const std::string duoPrompts =
    "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)Speed : Pocasi (s,w,o,c)";
const std::string soloLoadPrompt = "load : (  Zadejte trat (e,b,beach,zakl,osm..) ";

// stdout starts with an empty line and the 49-character title line; returns the rest.
std::string afterTitle(const std::string& out) {
    EXPECT_GE(out.size(), 51u);
    if (out.size() < 51) return {};
    EXPECT_EQ(out[0], '\n');
    EXPECT_EQ(out[50], '\n');
    EXPECT_EQ(out.substr(1, 49).find('\n'), std::string::npos);
    return out.substr(51);
}

class DialogueTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { writeGameData(); }
};

}  // namespace

TEST_F(DialogueTest, DuoraceAsksOnceRejectsAndReachesTheRace) {
    // Seed 1 puts the first random waypoint at (43, 73): south-west of cars 3 and 4, whose
    // south-west cells are free road, so the driver aims both at heading 5 without a detour.
    writeText("race.demo",
              "demo 1\nseeds 1 5\nanswer 3\nanswer -1\nanswer 2\nanswer A\nanswer a\nanswer \nanswer 100\n"
              "answer Sw\nkeys 1 27\n");
    const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "race.trace"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(afterTitle(r.out), duoPrompts + results0);
    EXPECT_NE(r.out.substr(1, 49).find("duorace"), std::string::npos) << "the title names the game";
    // Two players: cars 1 and 2 stand as placed (car 2 with no heading), nobody's tick has met
    // the delay of 100 yet, and the race ended in its first pass.
    EXPECT_EQ(readText("race.trace"),
              "1 54,53,0,0,100,1,0,0,1 55,53,8,0,100,1,0,0,1 56,53,5,0,100,1,0,0,1 57,53,5,0,100,1,0,0,1\n");
}

TEST_F(DialogueTest, DuoraceRejectedAnswersOfEveryKindAreReadAgainSilently) {
    writeText("race.demo",
              "demo 1\nseeds 0 0\n# player count: out of range twice, then blanks before the number\n"
              "answer 7\nanswer \nanswer    \nanswer  1 extra words\n"
              "# arrow: only exactly a or n\nanswer yes\nanswer \nanswer  n\nanswer n \nanswer N\nanswer n\n"
              "answer nosuchtrack\nanswer -5\nanswer SXW\nanswer o\nkeys 1 27\n");
    const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "race.trace"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A track that does not exist is skipped with a word on stderr only; the weather answer
    // "SXW" gives no s, w, o or c, so its line end is ignored too and the next answer's "o" is
    // taken.
    EXPECT_EQ(r.err, "duorace: nosuchtrack.ort: not found; racing on the default track\n");
    EXPECT_EQ(afterTitle(r.out), duoPrompts + results0);
    // Speed -5 becomes 0: car 1 (one player, arrow answer "n") takes its turn in the first
    // pass and moves north; its tick is set to 0 in the turn and rises to 1 after it.
    const auto lines = linesOf(readText("race.trace"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 22), "1 54,52,0,0,0,1,0,0,1 ");
}

TEST_F(DialogueTest, DefaultPlacementWithNoPlayersInTheFirstPasses) {
    // Seed 0 puts the first waypoint at (51, 43), north-west of every car: each aims at 7 and
    // its north-west cell is free. With no player car 1's delay falls in every pass, car 2's
    // follows one pass later, car 4's at once (it compares with car 1) and car 3's after car 2's.
    writeText("race.demo", "demo 1\nseeds 0 0\nanswer 0\nanswer n\nanswer \nanswer 100\nanswer c\nkeys 3 27\n");
    const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "race.trace"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(afterTitle(r.out), duoPrompts + results0);
    EXPECT_EQ(readText("race.trace"),
              "1 54,53,7,0,99,1,0,0,1 55,53,7,0,100,1,0,0,1 56,53,7,0,100,1,0,0,1 57,53,7,0,100,1,0,0,1\n"
              "2 54,53,7,0,98,2,0,0,1 55,53,7,0,99,2,0,0,1 56,53,7,0,100,2,0,0,1 57,53,7,0,99,2,0,0,1\n"
              "3 54,53,7,0,97,3,0,0,1 55,53,7,0,98,3,0,0,1 56,53,7,0,99,3,0,0,1 57,53,7,0,98,3,0,0,1\n");
}

TEST_F(DialogueTest, SoloraceAsksForOnePlayerAtMostAndParksCarsTwoAndFour) {
    writeText("race.demo",
              "demo 1\nseeds 1 5\nanswer 2\nanswer 1\nanswer a\nanswer \nanswer 100\nanswer w\nkeys 1 27\n");
    const ProgramRun r = runBinary(solorace, {"--replay", "race.demo", "--headless", "--trace", "race.trace"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(afterTitle(r.out),
              "Hrac : (0,1)Zluta sipka (a/n)" + soloLoadPrompt + "Speed : Pocasi (s,w,o,c)" + results0);
    EXPECT_EQ(soloLoadPrompt.size(), 46u);
    EXPECT_NE(r.out.substr(1, 49).find("solorace"), std::string::npos) << "the title names the game";
    // Car 2 in column 0 and car 4 in row 0 take no turns, so their ticks stay 0; the driver
    // still steers them: car 2 south-east towards (43, 73), car 4 south-west.
    EXPECT_EQ(readText("race.trace"),
              "1 54,53,0,0,100,1,0,0,1 0,53,3,0,100,0,0,0,1 56,53,5,0,100,1,0,0,1 57,0,5,0,100,0,0,0,1\n");
}

TEST_F(DialogueTest, PipedAnswersShowEachPromptOnceUpToANonNumericAnswer) {
    // Console input from a pipe, no replay: the dialogue ends before any window opens.
    const ProgramRun r = runBinary(duorace, {}, "3\n-1\n2\nA\na\n\nfast\nw", 10);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_EQ(afterTitle(r.out),
              "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)Speed : ");
    EXPECT_EQ(r.err.rfind("Runtime error 106 at ", 0), 0u) << r.err;

    const ProgramRun solo = runBinary(solorace, {}, "one\n", 10);
    EXPECT_EQ(solo.exitCode, 106);
    EXPECT_EQ(afterTitle(solo.out), "Hrac : (0,1)");
}

TEST_F(DialogueTest, PipedAnswersReachTheRaceSetUp) {
    // The whole dialogue from a pipe, into SDL's dummy window: without "zakl.ort" the set-up
    // ends right after the pictures are loaded, with code 1 and nothing on stderr, which shows
    // the last answer was taken and graphics started.
    std::filesystem::remove("zakl.ort");
    const ProgramRun r = runBinary(duorace, {}, "3\n-1\n2\nA\na\n\n100\nSw", 10, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(afterTitle(r.out), duoPrompts);
}

TEST_F(DialogueTest, EndOfPipedInputDuringTheDialogueEndsWithCodeThree) {
    struct Case {
        const char* input;
        const char* shown;  // stdout after the title
    };
    constexpr Case cases[] = {
        {"", "Hrac : (0,1,2)"},
        {"3\n-1\n", "Hrac : (0,1,2)"},
        {"2\nA\n", "Hrac : (0,1,2)Zluta sipka (a/n)"},
        {"2\na\n", "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)"},
        {"2\na\n\n", "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)Speed : "},
        {"2\na\n\n100\n",
         "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)Speed : "
         "Pocasi (s,w,o,c)"},
        {"2\na\n\n100\nSxW\n",
         "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)"
         "Speed : Pocasi (s,w,o,c)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        const ProgramRun r = runBinary(duorace, {}, c.input, 10);
        ASSERT_FALSE(r.timedOut) << "the dialogue waited for input that can never come";
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(afterTitle(r.out), c.shown);
        EXPECT_NE(r.err.find("end of input"), std::string::npos) << r.err;
    }
}
