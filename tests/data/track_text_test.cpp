// SPDX-License-Identifier: GPL-3.0-or-later
// The track source format: what it accepts, what it refuses, and codes without a character.
#include "tools/track_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/track_files.h"

namespace {

// Builds "map", a newline, then gridSize rows of one character, each closed by a newline. With 99
// cells a row takes 100 characters, so column x of row y sits at 4 + 100 * (y - 1) + (x - 1); the
// tests overwrite single cells by that offset.
std::string mapOf(char fill) {
    std::string map = "map\n";
    for (int y = 1; y <= gridSize; ++y) map += std::string(gridSize, fill) + "\n";
    return map;
}

// Everything a track needs besides header and map. It ends in a newline, so a test can append one
// more record. The count of 3 is a record of its own: only waypoints 1 and 2 are given here.
const std::string tail =
    "start 1 20 50 0\nstart 2 21 50 0\nstart 3 22 50 0\nstart 4 23 50 0\ncheckpoint 1 70 50\nwaypoint 1 20 20\n"
    "waypoint 2 80 80\nwaypoints 3\n";

TEST(TrackText, ReadsTheLegendAndTheRecords) {
    std::string map = mapOf('g');
    // Row 2, column 3 ('.') and row 99, column 99 ('~').
    map[4 + 100 + 2] = '.';
    // The last character is the final row's newline, so the last cell is one before it.
    map[map.size() - 2] = '~';
    auto t = std::make_unique<Track>();
    std::string error;
    ASSERT_TRUE(parseTrackText("track t\n# a comment\n" + map + tail, *t, error)) << error;
    EXPECT_EQ(t->grid[1][1], 1);
    // The grid is indexed column first, then row: column 3 of row 2 is grid[3][2].
    EXPECT_EQ(t->grid[3][2], 0);
    EXPECT_EQ(t->grid[99][99], 11);
    EXPECT_EQ(t->startCells[3].x, 22);
    EXPECT_EQ(t->checkpoints[1].x, 70);
    EXPECT_EQ(t->checkpoints[2].x, 0);  // not given: 0, 0
    EXPECT_EQ(t->waypoints[2].y, 80);
    EXPECT_EQ(t->waypointCount, 3);
}

TEST(TrackText, CodesWithoutACharacterComeBack) {
    auto t = std::make_unique<Track>();
    std::string error;
    ASSERT_TRUE(parseTrackText("track t\n" + mapOf('T') + tail, *t, error)) << error;
    t->grid[5][6] = 7;
    t->grid[99][1] = -300;
    t->grid[1][99] = 15;
    // Heading 8 and the waypoint at -1, 200 must survive the text as they are, though the waypoint
    // lies off the grid and its number, 50, is past the count of 3.
    t->startCells[4].heading = 8;
    t->waypoints[50] = {-1, 200};
    const std::string text = formatTrackText(*t, "t");
    auto back = std::make_unique<Track>();
    ASSERT_TRUE(parseTrackText(text, *back, error)) << error;
    std::vector<std::uint8_t> a(trackFileBytes), b(trackFileBytes);
    encodeTrack(*t, a.data());
    encodeTrack(*back, b.data());
    EXPECT_TRUE(a == b);
    // Equal bytes only show that both tracks encode alike; these two look at the parsed values
    // themselves.
    EXPECT_EQ(back->grid[5][6], 7);
    EXPECT_EQ(back->grid[99][1], -300);
}

TEST(TrackText, AuthorLicenceAndAboutLeaveTheTrackAlone) {
    // The text is the rest of the line after one space, kept as written; the lines may stand
    // before the header or among the records, and the track is the same without them.
    const std::string plain = "track t\n" + mapOf('g') + tail;
    const std::string told =
        "author  Ann & Bob \ntrack t\nlicence CC-BY-SA-4.0\n" + mapOf('g') + "about A loop: # not a comment\n" + tail;
    auto a = std::make_unique<Track>(), b = std::make_unique<Track>();
    std::string error;
    TrackInfo info;
    ASSERT_TRUE(parseTrackText(plain, *a, error)) << error;
    ASSERT_TRUE(parseTrackText(told, *b, error, &info)) << error;
    // Of the two spaces after "author" the first separates and the second belongs to the text, as
    // does the one at the end of the line.
    EXPECT_EQ(info.author, " Ann & Bob ");
    EXPECT_EQ(info.licence, "CC-BY-SA-4.0");
    EXPECT_EQ(info.about, "A loop: # not a comment");
    std::vector<std::uint8_t> plainBytes(trackFileBytes), toldBytes(trackFileBytes);
    encodeTrack(*a, plainBytes.data());
    encodeTrack(*b, toldBytes.data());
    EXPECT_TRUE(plainBytes == toldBytes);

    // Formatted with its info, a source reads back with the same info.
    TrackInfo back;
    // The track is parsed over one already filled; only the info, read into a fresh struct, is
    // compared.
    ASSERT_TRUE(parseTrackText(formatTrackText(*b, "t", info), *a, error, &back)) << error;
    EXPECT_EQ(back.author, info.author);
    EXPECT_EQ(back.licence, info.licence);
    EXPECT_EQ(back.about, info.about);
}

TEST(TrackText, ANumberMayCarryAPlusSign) {
    auto t = std::make_unique<Track>();
    std::string error;
    // The extra waypoint comes after the count line and is still read.
    ASSERT_TRUE(parseTrackText("track t\n" + mapOf('g') + tail + "waypoint 5 +40 -3\n", *t, error)) << error;
    EXPECT_EQ(t->waypoints[5].x, 40);
    EXPECT_EQ(t->waypoints[5].y, -3);
}

TEST(TrackText, RefusesBrokenSources) {
    std::string shortRow = mapOf('g');
    // Drops the first cell of row 1, leaving 98 characters before the newline.
    shortRow.erase(4, 1);
    std::string unknown = mapOf('g');
    // Offset 14 is row 1, column 11.
    unknown[4 + 10] = 'x';
    std::string placeholder = mapOf('g');
    placeholder[4 + 10] = '?';
    struct Case {
        const char* name;
        std::string text;
    };
    // Cutting the tail at "waypoints" removes just the count line, since the records before it
    // have a space after "waypoint". 40000 is above 32767, the most a signed 16-bit number holds.
    // The second author stands far from the first, so a repeat counts across the whole source, and
    // "aboutface" shows that a keyword must match as a whole word.
    const Case cases[] = {
        {"no header", mapOf('g') + tail},
        {"a short map row", "track t\n" + shortRow + tail},
        {"a character not in the legend", "track t\n" + unknown + tail},
        {"a '?' without its cell line", "track t\n" + placeholder + tail},
        {"a cell line for an ordinary cell", "track t\n" + mapOf('g') + "cell 3 3 7\n" + tail},
        {"no map", "track t\n" + tail},
        {"a missing start cell", "track t\n" + mapOf('g') + "start 1 20 50 0\nwaypoints 2\n"},
        {"no waypoint count", "track t\n" + mapOf('g') + tail.substr(0, tail.find("waypoints"))},
        {"checkpoint 9", "track t\n" + mapOf('g') + tail + "checkpoint 9 1 1\n"},
        {"a number too large", "track t\n" + mapOf('g') + tail + "waypoint 5 40000 1\n"},
        {"a word that is no number", "track t\n" + mapOf('g') + tail + "waypoint 5 ten 1\n"},
        {"a number with two signs", "track t\n" + mapOf('g') + tail + "waypoint 5 +-4 1\n"},
        {"an unknown line", "track t\n" + mapOf('g') + tail + "finish 1 2\n"},
        {"two authors", "track t\nauthor A\n" + mapOf('g') + tail + "author B\n"},
        {"a word that only starts like one", "track t\n" + mapOf('g') + tail + "aboutface\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh track and an empty error for each case, so a message left by an earlier one
        // cannot satisfy the check below.
        auto t = std::make_unique<Track>();
        std::string error;
        EXPECT_FALSE(parseTrackText(c.text, *t, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
