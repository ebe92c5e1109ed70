// SPDX-License-Identifier: GPL-3.0-or-later
// Typed files: the deferred I/O error state of the track reads and the strict mode of the
// picture reads, which ends the program through the run-time error report.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/runtime_error.h"
#include "support/fixtures.h"

namespace {

// Each test starts and ends with resetFiles(), so an I/O error left pending by one test cannot
// show up in the next.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { resetFiles(); }
    void TearDown() override { resetFiles(); }
    TempDir dir;
};

}  // namespace

TEST_F(FilesTest, RecordsAreReadInFileOrder) {
    // Three two-byte records, low byte first: 01 00 is 1, FF 7F is 32767 and 00 80 is 0x8000.
    writeFile("t.ort", {1, 0, 0xFF, 0x7F, 0x00, 0x80});
    TypedFile f;
    fileOpen(f, "t.ort", 2, false);
    std::uint8_t word[2];
    int values[3];
    for (int& v : values) {
        fileRead(f, word);
        // The bytes are combined as int, so 0x8000 is 32768 until the cast to 16 bits makes it
        // -32768.
        v = static_cast<std::int16_t>(word[0] | (word[1] << 8));
    }
    fileClose(f);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 32767);
    EXPECT_EQ(values[2], -32768);
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(FilesTest, MissingFileIsErrorTwoUntilAsked) {
    TypedFile f;
    fileOpen(f, "none.ort", 2, false);
    // Asking whether an error is pending must not clear it: the ioResult() below still has to
    // return 2.
    EXPECT_TRUE(ioResultPending());
    // Reads go on without stopping the program; the first error is the one reported.
    std::uint8_t word[2] = {7, 7};
    fileRead(f, word);
    EXPECT_EQ(word[0], 7);
    fileClose(f);
    EXPECT_EQ(ioResult(), 2);
    EXPECT_FALSE(ioResultPending());
    // The call before this one handed over the error and cleared it, so a second call gives 0.
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(FilesTest, FolderIsNoFileToOpen) {
    std::filesystem::create_directory("e.ort");
    TypedFile f;
    fileOpen(f, "e.ort", 2, false);
    fileClose(f);
    EXPECT_EQ(ioResult(), 2);
    std::filesystem::create_directory("wroad.ksp");
    // EXPECT_EXIT runs the block in a child process, so the strict open ends only that child and
    // the test goes on.
    EXPECT_EXIT(
        {
            TypedFile g;
            fileOpen(g, "wroad.ksp", 23, true);
        },
        ::testing::ExitedWithCode(2), "^Runtime error 2 at [^\n]*wroad\\.ksp");
}

TEST_F(FilesTest, ShortReadIsErrorOneHundredAndLeavesTheRecord) {
    // Three bytes make one whole record and half of a second.
    writeFile("short.ort", {5, 0, 9});
    TypedFile f;
    fileOpen(f, "short.ort", 2, false);
    EXPECT_FALSE(ioResultPending());
    std::uint8_t word[2] = {0, 0};
    fileRead(f, word);
    EXPECT_EQ(word[0], 5);
    EXPECT_FALSE(ioResultPending());
    // Fresh marker values, so that even a partial copy of the leftover 9 would show.
    word[0] = 0xAA;
    word[1] = 0xBB;
    fileRead(f, word);  // one byte left of two
    EXPECT_EQ(word[0], 0xAA);
    EXPECT_EQ(word[1], 0xBB);
    fileRead(f, word);  // none left
    fileClose(f);
    EXPECT_EQ(ioResult(), 100);
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(FilesTest, StrictModeEndsTheProgramThroughTheRuntimeErrorReport) {
    // Ten bytes are less than one record of 23, so this file opens and fails only at the read,
    // with 100. The other name, wgrass.ksp, is never created and fails at the open, with 2.
    writeFile("wroad.ksp", std::vector<std::uint8_t>(10, 1));
    EXPECT_EXIT(
        {
            TypedFile f;
            fileOpen(f, "wgrass.ksp", 23, true);
        },
        ::testing::ExitedWithCode(2), "^Runtime error 2 at [^\n]*wgrass\\.ksp[^\n]*\\.\n$");
    EXPECT_EXIT(
        {
            TypedFile f;
            fileOpen(f, "wroad.ksp", 23, true);
            std::uint8_t run[23];
            fileRead(f, run);
        },
        ::testing::ExitedWithCode(100), "^Runtime error 100 at [^\n]*wroad\\.ksp[^\n]*\\.\n$");
}

TEST(RuntimeErrorReport, WritesTheNumberAndWhereAndExitsWithTheNumber) {
    constexpr int codes[] = {2, 100, 106};
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EXIT(runtimeError(code, "reading \"x.ksp\""), ::testing::ExitedWithCode(code),
                    "^Runtime error " + std::to_string(code) + " at reading \"x\\.ksp\"\\.\n$");
    }
    // The pattern matches only empty error output: this exit reports nothing.
    EXPECT_EXIT(quietExit(1), ::testing::ExitedWithCode(1), "^$");
}
