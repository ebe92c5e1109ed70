// SPDX-License-Identifier: GPL-3.0-or-later
// A replay's answers as the dialogue reads them (the demo's lines, by the console's reading
// rule for typed lines), and what a recording keeps of the answers the game used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/answers.h"
#include "game/demo_session.h"

namespace {

class DemoAnswersTest : public ::testing::Test {
protected:
    void SetUp() override { resetDemoSession(); }
    void TearDown() override { resetDemoSession(); }
};

}  // namespace

TEST_F(DemoAnswersTest, ReplayAnswersAreReadAsTheConsoleWouldBe) {
    replayAnswers({{"", 3}, {"   ", 4}, {"2 players", 5}, {"A", 6}, {std::string(300, 'n'), 7}, {"Sw", 8}, {"x", 9}},
                  "race.demo", 9);
    AnswerSource& demo = dialogueSource();
    // A whole-number read takes answers until one holds a number, and uses its first token.
    EXPECT_EQ(demo.readNumber(), 2);
    EXPECT_EQ(demo.readLine(), "A");
    EXPECT_EQ(demo.readLine(), std::string(255, 'n'));
    // Single-key reads take the answer's characters one by one and its line end as 13.
    EXPECT_EQ(demo.readKey(), 'S');
    EXPECT_EQ(demo.readKey(), 'w');
    EXPECT_EQ(demo.readKey(), 13);
    EXPECT_EQ(demo.readKey(), 'x');
}

TEST_F(DemoAnswersTest, ReplayNumberAnswersOfAnyLengthAreReadWhole) {
    replayAnswers({{std::string(253, ' ') + "123", 2}, {std::string(400, '0') + "-7", 3}}, "race.demo", 3);
    EXPECT_EQ(dialogueSource().readNumber(), 123);
    EXPECT_EXIT(dialogueSource().readNumber(), ::testing::ExitedWithCode(106), "^Runtime error 106 at .+\\.\n$");
    replayAnswers({{"-" + std::string(400, '0') + "7", 4}}, "race.demo", 4);
    EXPECT_EQ(dialogueSource().readNumber(), -7);
}

TEST_F(DemoAnswersTest, ReplayNonNumericAnswerIsRuntimeError106) {
    replayAnswers({{"zwei", 2}}, "race.demo", 2);
    EXPECT_EXIT(dialogueSource().readNumber(), ::testing::ExitedWithCode(106), "^Runtime error 106 at .+\\.\n$");
}

TEST_F(DemoAnswersTest, ReplayWithoutAnswersLeftIsRefusedNamingTheDemoAndLine) {
    replayAnswers({{"1", 2}}, "race.demo", 7);
    EXPECT_EQ(dialogueSource().readNumber(), 1);
    EXPECT_EXIT(dialogueSource().readLine(), ::testing::ExitedWithCode(2), "race\\.demo: line 7: .*answer");
    EXPECT_EXIT(dialogueSource().readKey(), ::testing::ExitedWithCode(2), "race\\.demo: line 7: .*answer");
}

// After a replay's race the next dialogue in the window is the player's.
TEST_F(DemoAnswersTest, AnEndedReplayLeavesTheDialogueToTheConsole) {
    replayAnswers({{"1", 2}}, "race.demo", 2);
    EXPECT_TRUE(answersReplayed());
    endReplay();
    EXPECT_FALSE(answersReplayed());
    EXPECT_EQ(dynamic_cast<LinesSource*>(&dialogueSource()), nullptr) << "still the demo's lines";
}

TEST_F(DemoAnswersTest, RecordingKeepsEveryAnswerLineAndTheSingleKeysAsOne) {
    replayAnswers({{"x", 2}, {"1", 3}, {"a", 4}, {"", 5}, {"-3", 6}, {"?Sw", 7}}, "race.demo", 7);
    startRecording();
    RecordingSource recorded(dialogueSource(), *answerRecording());
    EXPECT_EQ(recorded.readLine(), "x");
    EXPECT_EQ(recorded.readNumber(), 1);
    EXPECT_EQ(recorded.readLine(), "a");
    EXPECT_EQ(recorded.readLine(), "");
    EXPECT_EQ(recorded.readNumber(), -3);
    EXPECT_EQ(recorded.readKey(), '?');
    EXPECT_EQ(recorded.readKey(), 'S');
    EXPECT_EQ(recorded.readKey(), 'w');
    EXPECT_EQ(answersRecorded(), (std::vector<std::string>{"x", "1", "a", "", "-3", "?Sw"}));
}

// What the game used is what the recording holds: a number as the number, whatever came with
// it, and every key, a control byte too (the weather ignores them, but the answers stay the
// ones typed).
TEST_F(DemoAnswersTest, RecordingHoldsTheNumbersAndKeysTheGameUsed) {
    replayAnswers({{"", 2}, {"  0007 players", 3}, {std::string(300, ' ') + "12", 4}, {std::string("\x01\0x", 3), 5}},
                  "race.demo", 5);
    startRecording();
    RecordingSource recorded(dialogueSource(), *answerRecording());
    EXPECT_EQ(recorded.readNumber(), 7);
    EXPECT_EQ(recorded.readNumber(), 12);
    EXPECT_EQ(recorded.readKey(), 1);
    EXPECT_EQ(recorded.readKey(), 0);
    EXPECT_EQ(recorded.readKey(), 'x');
    EXPECT_EQ(answersRecorded(), (std::vector<std::string>{"7", "12", std::string("\x01\0x", 3)}));
}
