// SPDX-License-Identifier: GPL-3.0-or-later
// The random generator: RandSeed = RandSeed * 134775813 + 1 (mod 2^32), and Random(n) is the
// top of RandSeed * n as a 64-bit product, so a race replays from its two seeds.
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
    RandSeed = 0;
    constexpr int expected[] = {0, 3, 86, 20, 27, 67, 31, 16};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random(100), expected[i]) << "value " << i + 1;
    // The seed after the first steps: 1, then 134775814.
    RandSeed = 0;
    Random(2);
    EXPECT_EQ(RandSeed, 1u);
    Random(2);
    EXPECT_EQ(RandSeed, 134775814u);
}

TEST_F(RandomTest, FirstValuesAndTheTenThousandthFromAFixedSeed) {
    RandSeed = 12345;
    constexpr int expected[] = {385, 289, 79, 553, 633, 341, 439, 79};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random(1000), expected[i]) << "value " << i + 1;
    RandSeed = 12345;
    int value = -1;
    for (int i = 0; i < 10000; ++i) value = Random(1000);
    EXPECT_EQ(value, 881);
    RandSeed = 0;
    for (int i = 0; i < 10000; ++i) Random(7);
    EXPECT_EQ(RandSeed, 554857712u);
}

TEST_F(RandomTest, ProductIsTakenInSixtyFourBits) {
    // From 0xFFFFFFFF the next seed is 0xF7F77BFC: a 32-bit product would wrap and give small
    // numbers; the top word of the 64-bit one lies near n.
    constexpr struct { int n, expected; } cases[] = {{2, 1}, {60, 58}, {32767, 31738}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        RandSeed = 0xFFFFFFFFu;
        EXPECT_EQ(Random(c.n), c.expected);
        EXPECT_EQ(RandSeed, 0xF7F77BFCu);
    }
    // Every value lies in 0..n-1 and both ends are reached.
    RandSeed = 99;
    bool sawZero = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random(5);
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
    Randomize();
    EXPECT_EQ(RandSeed, 7u);
    Randomize();
    EXPECT_EQ(RandSeed, 4294967295u);
    ASSERT_EQ(randomSeedsUsed().size(), 2u);
    EXPECT_EQ(randomSeedsUsed()[0], 7u);
    EXPECT_EQ(randomSeedsUsed()[1], 4294967295u);
}

TEST_F(RandomTest, ClockSeedsAreNotedForARecording) {
    Randomize();
    const std::uint32_t first = RandSeed;
    Random(10);
    Randomize();
    ASSERT_EQ(randomSeedsUsed().size(), 2u);
    EXPECT_EQ(randomSeedsUsed()[0], first);
    EXPECT_EQ(randomSeedsUsed()[1], RandSeed);
}
