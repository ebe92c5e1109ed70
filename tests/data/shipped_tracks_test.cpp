// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped tracks: each passes the track checker in both programs, its source compiles to
// the shipped file and back, and the checker itself refuses tracks that do not race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/fixtures.h"
#include "tools/picture_text.h"
#include "tools/track_text.h"

namespace {

const std::string gamedata = std::string(DUORACE_BUILD_DIR) + "/gamedata";
const std::string tools = std::string(DUORACE_BUILD_DIR) + "/tools";
const std::string sources = std::string(DUORACE_SOURCE_DIR) + "/data/tracks";
const std::string programs = std::string(DUORACE_BINARY).substr(0, std::string(DUORACE_BINARY).rfind('/'));

int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<Track> loadOrt(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    auto t = std::make_unique<Track>();
    if (!readBinaryFile(path, bytes) || bytes.size() != static_cast<std::size_t>(trackFileBytes)) return nullptr;
    decodeTrack(bytes.data(), bytes.size(), *t);
    return t;
}

// Every source in the tracks folder, so that a new track is checked from the day it is added.
std::vector<std::string> shippedTrackNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sources))
        if (entry.path().extension() == ".track") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedTrack, PassesTheCheckerInBothPrograms) {
    const std::string track = gamedata + "/" + GetParam() + ".ort";
    EXPECT_EQ(run(tools + "/duorace-trackcheck " + track + " --programs " + programs), 0)
        << "run: " << tools << "/duorace-trackcheck " << track;
}

TEST_P(ShippedTrack, SourceAndFileRoundTrip) {
    const auto shipped = loadOrt(gamedata + "/" + GetParam() + ".ort");
    ASSERT_TRUE(shipped) << "the shipped track is missing or not 19,860 bytes";
    std::string source, error;
    ASSERT_TRUE(readTextFile(sources + "/" + GetParam() + ".track", source));
    auto parsed = std::make_unique<Track>();
    ASSERT_TRUE(parseTrackText(source, *parsed, error)) << error;
    std::vector<std::uint8_t> a(trackFileBytes), b(trackFileBytes);
    encodeTrack(*parsed, a.data());
    encodeTrack(*shipped, b.data());
    EXPECT_EQ(a, b) << "the source does not compile to the shipped file";

    // Decompiled with the tool and compiled again: the same bytes.
    TempDir dir;
    ASSERT_EQ(run(tools + "/duorace-trackc --decompile " + gamedata + "/" + GetParam() + ".ort back.track"), 0);
    ASSERT_EQ(run(tools + "/duorace-trackc back.track back.ort"), 0);
    EXPECT_EQ(readFile("back.ort"), b);
}

TEST_P(ShippedTrack, SaysWhoMadeItUnderWhichLicenceAndWhatItIs) {
    // The source names its author, licence and idea; the compiler leaves them out of the
    // file: the source without those lines compiles to the same bytes.
    std::string source, error;
    ASSERT_TRUE(readTextFile(sources + "/" + GetParam() + ".track", source));
    auto t = std::make_unique<Track>();
    TrackInfo info;
    ASSERT_TRUE(parseTrackText(source, *t, error, &info)) << error;
    EXPECT_FALSE(info.author.empty());
    EXPECT_EQ(info.licence, "GPL-3.0-or-later");
    EXPECT_FALSE(info.about.empty());
    EXPECT_NE(source.find("# SPDX-License-Identifier: GPL-3.0-or-later\n"), std::string::npos);
    std::istringstream lines(source);
    std::string line, bare;
    while (std::getline(lines, line))
        if (line.rfind("author ", 0) != 0 && line.rfind("licence ", 0) != 0 && line.rfind("about ", 0) != 0)
            bare += line + "\n";
    TempDir dir;
    writeFile("bare.track", std::vector<std::uint8_t>(bare.begin(), bare.end()));
    ASSERT_EQ(run(tools + "/duorace-trackc bare.track bare.ort"), 0);
    EXPECT_EQ(readFile("bare.ort"), readFile(gamedata + "/" + GetParam() + ".ort"));
}

TEST_P(ShippedTrack, ItsOverviewIsInTheReadme) {
    // The README's contact sheet shows the overview the checker draws now, and the table of
    // "Checking a track" lists the track.
    TempDir dir;
    // One pass is enough: the picture is drawn before the race, whose laps are not asked here.
    run(tools + "/duorace-trackcheck " + gamedata + "/" + GetParam() + ".ort --passes 1 --png now.png --programs " +
        programs);
    const std::string picture = "docs/tracks/" + GetParam() + ".png";
    EXPECT_EQ(readFile("now.png"), readFile(std::string(DUORACE_SOURCE_DIR) + "/" + picture))
        << "draw it anew: duorace-trackcheck " << GetParam() << ".ort --png " << picture;
    std::string readme;
    ASSERT_TRUE(readTextFile(std::string(DUORACE_SOURCE_DIR) + "/README.md", readme));
    EXPECT_NE(readme.find("<img src=\"" + picture + "\""), std::string::npos);
    EXPECT_NE(readme.find("\n| " + GetParam() + " | "), std::string::npos);
}

TEST_P(ShippedTrack, LapLinesSpanTheRoad) {
    // The finish line and every gate are four cells in a row across the road, with blocking
    // cells just beyond both ends, so a car that goes round always stands on one of them.
    const auto t = loadOrt(gamedata + "/" + GetParam() + ".ort");
    ASSERT_TRUE(t);
    auto checkLine = [&](const Cell* cells, const char* what) {
        const int dx = cells[1].x - cells[0].x, dy = cells[1].y - cells[0].y;
        ASSERT_TRUE((std::abs(dx) == 1 && dy == 0) || (dx == 0 && std::abs(dy) == 1)) << what;
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(cells[k].x - cells[k - 1].x, dx) << what;
            EXPECT_EQ(cells[k].y - cells[k - 1].y, dy) << what;
        }
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(isPassable(t->grid[cells[k].x][cells[k].y])) << what;
        // Walk outward from both ends over passable off-road cells: a blocking cell must come.
        for (int dir : {-1, 1}) {
            Cell p = dir < 0 ? cells[0] : cells[3];
            bool sealed = false;
            for (int n = 0; n < 20 && !sealed; ++n) {
                p = {static_cast<std::int16_t>(p.x + dx * dir), static_cast<std::int16_t>(p.y + dy * dir)};
                sealed = !insideGrid(p.x, p.y) || !isPassable(t->grid[p.x][p.y]);
            }
            EXPECT_TRUE(sealed) << what << " is open at one end";
        }
    };
    Cell finish[4];
    for (int k = 0; k < 4; ++k) finish[k] = {t->startCells[k + 1].x, t->startCells[k + 1].y};
    checkLine(finish, "the finish line");
    checkLine(&t->checkpoints[1], "the first gate");
    checkLine(&t->checkpoints[5], "the second gate");
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrack, ::testing::ValuesIn(shippedTrackNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(DefaultTrack, RoadUnderTheDefaultPlacement) {
    // Without a named track the cars stand on (54..57, 53), car 1 facing north: road there and
    // ahead of them.
    const auto t = loadOrt(gamedata + "/zakl.ort");
    ASSERT_TRUE(t);
    for (int x = 54; x <= 57; ++x)
        for (int y = 48; y <= 53; ++y) EXPECT_EQ(t->grid[x][y], 0) << "cell " << x << "," << y;
}

TEST(TrackFileRoundTrip, AnyFileSurvivesDecompileAndCompile) {
    // Every word a random 16-bit value: codes without a legend character, negative
    // coordinates and counts all come back unchanged.
    std::vector<std::uint8_t> bytes(trackFileBytes);
    std::uint32_t state = 2463534242u;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state);
    }
    // And a stretch of ordinary codes, so the map characters are exercised too.
    for (int i = 0; i < 400; ++i)
        bytes[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(i % 16),
                                           bytes[static_cast<std::size_t>(2 * i + 1)] = 0;
    TempDir dir;
    writeFile("noise.ort", bytes);
    ASSERT_EQ(run(tools + "/duorace-trackc --decompile noise.ort noise.track"), 0);
    ASSERT_EQ(run(tools + "/duorace-trackc noise.track again.ort"), 0);
    EXPECT_EQ(readFile("again.ort"), bytes);
}

// A small circuit on an open field: road everywhere, a square route of waypoints, a finish
// line and a gate, with trees only where a case puts them.
std::unique_ptr<Track> fieldTrack() {
    auto t = std::make_unique<Track>(uniformTrack(0));
    for (int k = 0; k < 4; ++k) t->startCells[k + 1] = {static_cast<std::int16_t>(29 + k), 50, 0};
    for (int k = 0; k < 4; ++k) t->checkpoints[k + 1] = {static_cast<std::int16_t>(69 + k), 50};
    const Cell route[] = {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}};
    for (int k = 0; k < 5; ++k) t->waypoints[k + 1] = route[k];
    t->waypointCount = 5;
    return t;
}

TEST(TrackChecker, PassesAnOpenCircuitAndFailsBrokenOnes) {
    struct Case {
        const char* name;
        void (*change)(Track&);
        int exitCode;
    };
    const Case cases[] = {
        {"open field", [](Track&) {}, 0},
        // A wall of trees across the whole map on the far side: no car gets round.
        {"walled off",
         [](Track& t) {
             for (int x = 1; x <= gridSize; ++x) t.grid[x][60] = 10;
         },
         1},
        {"no checkpoint",
         [](Track& t) {
             for (auto& c : t.checkpoints) c = {0, 0};
         },
         1},
        {"waypoint near the edge",
         [](Track& t) {
             t.waypoints[2] = {90, 30};
         },
         1},
        {"view car start near the edge",
         [](Track& t) {
             t.startCells[2] = {30, 10, 0};
         },
         1},
        {"tile code outside 0..15", [](Track& t) { t.grid[5][5] = 16; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto t = fieldTrack();
        c.change(*t);
        writeTrack("field.ort", *t);
        EXPECT_EQ(run(tools + "/duorace-trackcheck field.ort --passes 3000 --programs " + programs + " --pictures " +
                      gamedata),
                  c.exitCode);
    }
}

}  // namespace
