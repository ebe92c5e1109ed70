// SPDX-License-Identifier: GPL-3.0-or-later
// The queue in front of the keyboard buffer: keys go in one a pass and only into an empty
// buffer, an extended key's two codes together, and what would pass the buffer's 15 codes
// is dropped.
#include "platform/typed_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/keyboard.h"

namespace {

std::vector<std::uint8_t> drain() {
    std::vector<std::uint8_t> codes;
    while (keyPressed()) codes.push_back(readKey());
    return codes;
}

class TypedKeysTest : public ::testing::Test {
protected:
    void SetUp() override { resetKeyboard(); }
    void TearDown() override { resetKeyboard(); }
};

TEST_F(TypedKeysTest, OneKeyAPassAndOnlyIntoAnEmptyBuffer) {
    TypedKeys typed;
    typeCodes(typed, {'a', 0, 75, 'd'});
    ASSERT_TRUE(deliverTypedKey(typed));
    EXPECT_FALSE(deliverTypedKey(typed)) << "the buffer still holds the first key";
    EXPECT_EQ(drain(), (std::vector<std::uint8_t>{'a'}));
    ASSERT_TRUE(deliverTypedKey(typed));
    EXPECT_EQ(drain(), (std::vector<std::uint8_t>{0, 75}));
    ASSERT_TRUE(deliverTypedKey(typed));
    EXPECT_EQ(drain(), (std::vector<std::uint8_t>{'d'}));
    EXPECT_FALSE(deliverTypedKey(typed));
}

TEST_F(TypedKeysTest, KeysPastFifteenCodesAreDroppedWhole) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> keys;
        int kept;
    };
    const Case cases[] = {
        {"fifteen plain keys fit, the sixteenth is dropped", std::vector<std::vector<std::uint8_t>>(16, {'a'}), 15},
        {"seven extended keys fit, the eighth would split", std::vector<std::vector<std::uint8_t>>(8, {0, 77}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypedKeys typed;
        for (const auto& k : c.keys) typeKey(typed, k);
        EXPECT_EQ(static_cast<int>(typed.keys.size()), c.kept);
        forgetTypedKeys(typed);
        EXPECT_FALSE(deliverTypedKey(typed));
        EXPECT_EQ(typed.codes, 0);
    }
}

}  // namespace
