// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer: fifteen keys, extended keys as 0 and a scan code, the keys of a replay
// delivered at their pass, the recording of the keys read and the request to quit.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/key_source.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetKeyboard();
        resetBackend();
    }
    void TearDown() override { resetKeyboard(); }
    // A replay's keys, the keyboard's source until the test ends.
    void useScript(std::vector<ScriptedKey> keys) {
        script.emplace(std::move(keys));
        keyboardUseSource(*script);
    }
    std::optional<ScriptedKeys> script;
};

std::vector<int> drain() {
    std::vector<int> out;
    while (keyPressed()) out.push_back(readKey());
    return out;
}

}  // namespace

TEST_F(KeyboardTest, NothingWaitingAtFirst) { EXPECT_FALSE(keyPressed()); }

TEST_F(KeyboardTest, KeysComeOutInTheOrderTyped) {
    for (int c : {int{'a'}, int{'D'}, 27, 13, 8}) keyboardPush(static_cast<std::uint8_t>(c));
    EXPECT_EQ(drain(), (std::vector<int>{'a', 'D', 27, 13, 8}));
    EXPECT_FALSE(keyPressed());
}

TEST_F(KeyboardTest, HoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < 18; ++i) keyboardPush(static_cast<std::uint8_t>('a' + i));
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) expected.push_back('a' + i);
    EXPECT_EQ(drain(), expected);

    // Room made by reading is room for new keys, also across the end of the ring.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) keyboardPush(static_cast<std::uint8_t>('0' + i));
        std::vector<int> digits;
        for (int i = 0; i < 10; ++i) digits.push_back('0' + i);
        EXPECT_EQ(drain(), digits);
    }
}

TEST_F(KeyboardTest, ExtendedKeyIsZeroThenItsScanCode) {
    keyboardPush(0);
    keyboardPush(77);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 0);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 77);
    EXPECT_FALSE(keyPressed());
}

TEST_F(KeyboardTest, ExtendedKeysCountAsOneKeyEachAndAreNeverSplit) {
    // Fifteen arrow keys fit, as fifteen keystrokes do.
    for (int i = 0; i < 15; ++i) {
        keyboardPush(0);
        keyboardPush(i % 2 ? 75 : 77);
    }
    keyboardPush(0);  // a sixteenth is dropped whole
    keyboardPush(72);
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) {
        expected.push_back(0);
        expected.push_back(i % 2 ? 75 : 77);
    }
    EXPECT_EQ(drain(), expected);

    // Fourteen plain keys and then two arrows: the first arrow takes the last place with both
    // its codes; the second goes, its scan code with it, and so does the "y" after them.
    for (int i = 0; i < 14; ++i) keyboardPush('x');
    keyboardPush(0);
    keyboardPush(80);
    keyboardPush(0);
    keyboardPush(72);
    keyboardPush('y');
    std::vector<int> got = drain();
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[13], 'x');
    EXPECT_EQ(got[14], 0);
    EXPECT_EQ(got[15], 80);

    // Full with plain keys: an arrow's 0 and its scan code are both dropped; a plain key typed
    // after the room was made is kept as itself.
    for (int i = 0; i < 15; ++i) keyboardPush('z');
    keyboardPush(0);
    keyboardPush(75);
    EXPECT_EQ(readKey(), 'z');
    keyboardPush('q');
    got = drain();
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got.back(), 'q');
    for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], 'z');
}

TEST_F(KeyboardTest, AWaitingReadWithNothingToComeEndsTheRaceAsEscDoes) {
    // Headless, no window can deliver a key: the read must not wait for ever.
    EXPECT_EQ(readKey(), 27);
    EXPECT_TRUE(keyboardQuitRequested());
}

TEST_F(KeyboardTest, RequestToQuitReplacesWaitingKeysWithEsc) {
    keyboardPush('a');
    keyboardPush(0);
    keyboardRequestQuit();
    EXPECT_TRUE(keyboardQuitRequested());
    EXPECT_EQ(drain(), (std::vector<int>{27}));
}

TEST_F(KeyboardTest, ScriptedKeysArriveAtTheirPass) {
    useScript({{1, 'a'}, {3, 'd'}, {3, 0}, {3, 77}, {6, 27}});
    keyboardBeginPass(1);
    EXPECT_EQ(drain(), (std::vector<int>{'a'}));
    keyboardBeginPass(2);
    EXPECT_FALSE(keyPressed());
    keyboardBeginPass(3);
    EXPECT_EQ(drain(), (std::vector<int>{'d', 0, 77}));
    for (int pass = 4; pass <= 5; ++pass) {
        keyboardBeginPass(pass);
        EXPECT_FALSE(keyPressed()) << "pass " << pass;
    }
    keyboardBeginPass(6);
    EXPECT_EQ(drain(), (std::vector<int>{27}));
}

TEST_F(KeyboardTest, ManyScriptedKeysOfOnePassAreAllReadInThatPass) {
    std::vector<ScriptedKey> keys;
    for (int i = 0; i < 20; ++i) keys.push_back({2, static_cast<std::uint8_t>('a' + i)});
    keys.push_back({9, 27});
    useScript(keys);
    keyboardBeginPass(1);
    EXPECT_FALSE(keyPressed());
    keyboardBeginPass(2);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back('a' + i);
    EXPECT_EQ(drain(), expected);
}

TEST_F(KeyboardTest, AWaitingReadTakesTheNextScriptedCodeWhateverItsPass) {
    useScript({{2, 0}, {40, 75}, {41, 27}});
    keyboardBeginPass(2);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 0);
    EXPECT_FALSE(keyPressed());  // the scan code belongs to a later pass for the poll
    EXPECT_EQ(readKey(), 75);    // but a read that must wait takes it now
    EXPECT_FALSE(keyboardQuitRequested());
    keyboardBeginPass(3);
    EXPECT_FALSE(keyPressed());
    keyboardBeginPass(41);
    EXPECT_EQ(drain(), (std::vector<int>{27}));
}

TEST_F(KeyboardTest, UsedUpScriptEndsTheRaceAtTheNextPass) {
    useScript({{2, 'x'}});
    keyboardBeginPass(1);
    EXPECT_FALSE(keyPressed());
    keyboardBeginPass(2);
    EXPECT_EQ(drain(), (std::vector<int>{'x'}));
    EXPECT_FALSE(keyboardQuitRequested());
    keyboardBeginPass(3);
    EXPECT_EQ(drain(), (std::vector<int>{27}));
    EXPECT_TRUE(keyboardQuitRequested());
}

TEST_F(KeyboardTest, RecordingNotesEveryKeyReadWithThePassOfItsRead) {
    std::vector<RecordedKey> rec;
    KeyRecording recording(typedKeys(), rec);
    keyboardUseSource(recording);
    keyboardBeginPass(4);
    keyboardPush('a');
    keyboardPush(0);
    keyboardPush(75);
    drain();
    keyboardBeginPass(9);
    keyboardPush(27);
    keyboardPush('k');  // typed but never read: not part of the recording
    EXPECT_EQ(readKey(), 27);
    ASSERT_EQ(rec.size(), 4u);
    const RecordedKey expected[] = {{4, 'a'}, {4, 0}, {4, 75}, {9, 27}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec[i].pass, expected[i].pass);
        EXPECT_EQ(rec[i].code, expected[i].code);
    }
}

// A key a read had to wait for is noted with the next pass: a replay of the recording has it
// due after this pass's poll, where its own waiting read takes it again.
TEST_F(KeyboardTest, ARecordingOfAReplayNotesAWaitedKeyWithTheNextPass) {
    ScriptedKeys replay({{2, 0}, {40, 75}, {41, 27}});
    std::vector<RecordedKey> rec;
    KeyRecording recording(replay, rec);
    keyboardUseSource(recording);
    keyboardBeginPass(2);
    ASSERT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(readKey(), 75);
    keyboardBeginPass(41);
    EXPECT_EQ(drain(), (std::vector<int>{27}));
    ASSERT_EQ(rec.size(), 3u);
    const RecordedKey expected[] = {{2, 0}, {3, 75}, {41, 27}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec[i].pass, expected[i].pass);
        EXPECT_EQ(rec[i].code, expected[i].code);
    }
    // Keys typed during the replay count no more through its recording than without it.
    keyboardPush('x');
    EXPECT_FALSE(keyPressed());
}

TEST_F(KeyboardTest, KeysTypedDuringAReplayDoNotReachTheRace) {
    useScript({{2, 'a'}, {5, 27}});
    keyboardBeginPass(1);
    keyboardPush('d');
    keyboardPush(0);
    keyboardPush(77);
    EXPECT_FALSE(keyPressed());
    keyboardBeginPass(2);
    keyboardPush('x');
    EXPECT_EQ(drain(), (std::vector<int>{'a'}));
    // Closing the window still ends it.
    keyboardRequestQuit();
    EXPECT_EQ(drain(), (std::vector<int>{27}));
}
