// SPDX-License-Identifier: GPL-3.0-or-later
// Track files read word by word: the grid column by column, then start cells, checkpoints,
// waypoints and the count, every word little-endian and signed. The files are built byte by
// byte here, not with the game's own encoder.
#include "core/track_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/world.h"
#include "editions/split.h"
#include "support/fixtures.h"

namespace {

// Stores the low byte at 2 * word and the high byte after it, so word 204 fills bytes 408 and 409.
// The vector is not grown here: it must already hold both bytes.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t word, std::uint16_t value) {
    bytes[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
}

// 19,860 bytes: a road grid with a few marked cells, start cell i at (10 + i, 20 + i) heading
// i, checkpoint i at (30 + i, 40 + i), waypoint i at (i + 1, 99 - i), count -2.
std::vector<std::uint8_t> handMadeTrack() {
    // The grid's 99 * 99 words fill bytes 0 to 19601, with cell (x, y) at word (x - 1) * 99 + (y -
    // 1). Cells not marked below stay 0.
    std::vector<std::uint8_t> b(19860, 0);
    putWord(b, 0, 1);      // (1, 1)
    putWord(b, 98, 2);     // (1, 99)
    putWord(b, 99, 4);     // (2, 1)
    putWord(b, 204, 11);   // (3, 7): 2 * 99 + 6
    putWord(b, 9800, 14);  // (99, 99)
    for (int i = 1; i <= 4; ++i) {
        // A start cell takes three words, so i = 2 begins at byte 19608, word 9804. The four end
        // where the checkpoints begin, at byte 19626.
        const std::size_t at = (19602 + 6 * (i - 1)) / 2;
        putWord(b, at, static_cast<std::uint16_t>(10 + i));
        putWord(b, at + 1, static_cast<std::uint16_t>(20 + i));
        putWord(b, at + 2, static_cast<std::uint16_t>(i));
    }
    for (int i = 1; i <= 8; ++i) {
        // Two words each: eight checkpoints end at 19626 + 32 = 19658, and fifty waypoints at
        // 19658 + 200 = 19858, where the count stands.
        const std::size_t at = (19626 + 4 * (i - 1)) / 2;
        putWord(b, at, static_cast<std::uint16_t>(30 + i));
        putWord(b, at + 1, static_cast<std::uint16_t>(40 + i));
    }
    for (int i = 1; i <= 50; ++i) {
        const std::size_t at = (19658 + 4 * (i - 1)) / 2;
        putWord(b, at, static_cast<std::uint16_t>(i + 1));
        putWord(b, at + 1, static_cast<std::uint16_t>(99 - i));
    }
    // 0xFFFE, low byte first: -2 as a signed word, but 65534 if a reader took it as unsigned.
    b[19858] = 0xFE;
    b[19859] = 0xFF;
    return b;
}

// Looks at the global world, so a track must have been read into it first.
void expectHandMadeGrid() {
    EXPECT_EQ(world.track.grid[1][1], 1);
    EXPECT_EQ(world.track.grid[1][99], 2);
    EXPECT_EQ(world.track.grid[2][1], 4);
    EXPECT_EQ(world.track.grid[3][7], 11);
    // A reader going row by row would put word 204 at (7, 3) and word 99 at (1, 2), so both cells
    // must be 0.
    EXPECT_EQ(world.track.grid[7][3], 0);
    EXPECT_EQ(world.track.grid[99][99], 14);
    EXPECT_EQ(world.track.grid[1][2], 0);
}

TEST(TrackFiles, NamedTrackWordOrder) {
    TempDir dir;
    resetForEdition(splitEdition);
    writeFile("hand.ort", handMadeTrack());
    const bool all[5] = {false, true, true, true, true};
    readNamedTrack(world, "hand", all, 2, 3);
    expectHandMadeGrid();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(world.track.startCells[i].x, 10 + i);
        EXPECT_EQ(world.track.startCells[i].y, 20 + i);
        EXPECT_EQ(world.track.startCells[i].heading, i);
        // Reading a named track also puts car i on start cell i, with its heading.
        EXPECT_EQ(world.cars[i].x, 10 + i);
        EXPECT_EQ(world.cars[i].y, 20 + i);
        EXPECT_EQ(world.cars[i].heading, i);
    }
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(world.track.checkpoints[i].x, 30 + i);
        EXPECT_EQ(world.track.checkpoints[i].y, 40 + i);
    }
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(world.track.waypoints[i].x, i + 1);
        EXPECT_EQ(world.track.waypoints[i].y, 99 - i);
    }
    EXPECT_EQ(world.track.waypointCount, -2);
}

// The default track gives its grid alone, and bytes after the grid are never needed.
TEST(TrackFiles, DefaultTrackReadsTheGridOnly) {
    // The whole file, the grid alone, and a file padded with 0x55 past its normal end must all
    // give the same result.
    for (std::size_t size : {std::size_t{19860}, std::size_t{19602}, std::size_t{30000}}) {
        SCOPED_TRACE(::testing::Message() << size << " bytes");
        TempDir dir;
        resetForEdition(splitEdition);
        std::vector<std::uint8_t> b = handMadeTrack();
        b.resize(size, 0x55);
        writeFile("zakl.ort", b);
        readDefaultTrack(world.track);
        expectHandMadeGrid();
        // The full file holds 11, 31, 2 and -2 in these places, so a 0 shows that nothing after
        // the grid was taken.
        EXPECT_EQ(world.track.startCells[1].x, 0);
        EXPECT_EQ(world.track.checkpoints[1].x, 0);
        EXPECT_EQ(world.track.waypoints[1].x, 0);
        EXPECT_EQ(world.track.waypointCount, 0);
    }
}

TEST(TrackFiles, DefaultTrackMissingOrShortEndsWithCodeOne) {
    TempDir dir;
    resetForEdition(splitEdition);
    // No file is written yet. The call runs in a child process, so its exit does not end the test.
    EXPECT_EXIT(readDefaultTrack(world.track), ::testing::ExitedWithCode(1), "");
    std::vector<std::uint8_t> b = handMadeTrack();
    // One byte less than the grid needs: the word of cell (99, 99) is cut in half.
    b.resize(19601);
    writeFile("zakl.ort", b);
    EXPECT_EXIT(readDefaultTrack(world.track), ::testing::ExitedWithCode(1), "");
}

TEST(TrackFiles, EmptyOrMissingNameReadsNothing) {
    // The reader adds ".ort" itself, so "hand.ort" does not find the file, and "HAND" differs in
    // case.
    for (const char* name : {"", "absent", "hand.ort", "HAND"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        resetForEdition(splitEdition);
        writeFile("hand.ort", handMadeTrack());
        // A mark to be left alone: reading the file would move car 1 to x = 11.
        world.cars[1].x = 54;
        const bool all[5] = {false, true, true, true, true};
        readNamedTrack(world, name, all, 2, 3);
        EXPECT_EQ(world.track.grid[3][7], 0);
        EXPECT_EQ(world.cars[1].x, 54);
        EXPECT_EQ(world.track.startCells[1].x, 0);
    }
}

}  // namespace
