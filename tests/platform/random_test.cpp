// SPDX-License-Identifier: GPL-3.0-or-later
// The random generator: randSeed = randSeed * 134775813 + 1 (mod 2^32), and randomBelow(n) is the
// top of randSeed * n as a 64-bit product, so a race replays from its two seeds.
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { resetRandom(); }
    void TearDown() override { resetRandom(); }
};

}  // namespace

TEST_F(RandomTest, FirstValuesFromSeedZero) {
    randSeed = 0;
    constexpr int expected[] = {0, 3, 86, 20, 27, 67, 31, 16};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(randomBelow(100), expected[i]) << "value " << i + 1;
    // The seed after the first steps: 1, then 134775814.
    randSeed = 0;
    randomBelow(2);
    EXPECT_EQ(randSeed, 1u);
    randomBelow(2);
    EXPECT_EQ(randSeed, 134775814u);
}

TEST_F(RandomTest, FirstValuesAndTheTenThousandthFromAFixedSeed) {
    randSeed = 12345;
    constexpr int expected[] = {385, 289, 79, 553, 633, 341, 439, 79};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(randomBelow(1000), expected[i]) << "value " << i + 1;
    randSeed = 12345;
    int value = -1;
    for (int i = 0; i < 10000; ++i) value = randomBelow(1000);
    EXPECT_EQ(value, 881);
    randSeed = 0;
    for (int i = 0; i < 10000; ++i) randomBelow(7);
    EXPECT_EQ(randSeed, 554857712u);
}

TEST_F(RandomTest, ProductIsTakenInSixtyFourBits) {
    // From 0xFFFFFFFF the next seed is 0xF7F77BFC: a 32-bit product would wrap and give small
    // numbers; the top word of the 64-bit one lies near n.
    constexpr struct { int n, expected; } cases[] = {{2, 1}, {60, 58}, {32767, 31738}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        randSeed = 0xFFFFFFFFu;
        EXPECT_EQ(randomBelow(c.n), c.expected);
        EXPECT_EQ(randSeed, 0xF7F77BFCu);
    }
    // Every value lies in 0..n-1 and both ends are reached.
    randSeed = 99;
    bool sawZero = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = randomBelow(5);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
        sawZero |= v == 0;
        sawTop |= v == 4;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawTop);
}

TEST_F(RandomTest, ReplaySeedsReplaceTheClockInOrder) {
    randomUseSeeds({7, 4294967295u});
    randomize();
    EXPECT_EQ(randSeed, 7u);
    randomize();
    EXPECT_EQ(randSeed, 4294967295u);
    ASSERT_EQ(randomSeedsUsed().size(), 2u);
    EXPECT_EQ(randomSeedsUsed()[0], 7u);
    EXPECT_EQ(randomSeedsUsed()[1], 4294967295u);
}

TEST_F(RandomTest, ClockSeedsAreNotedForARecording) {
    randomize();
    const std::uint32_t first = randSeed;
    randomBelow(10);
    randomize();
    ASSERT_EQ(randomSeedsUsed().size(), 2u);
    EXPECT_EQ(randomSeedsUsed()[0], first);
    EXPECT_EQ(randomSeedsUsed()[1], randSeed);
}
