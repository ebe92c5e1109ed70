// SPDX-License-Identifier: GPL-3.0-or-later
// Bad track files given to the real programs: the default track ends the program, a named
// track that cannot be used is refused with a message and the race runs on the default track
// from the default places.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

// A good named track: road everywhere, the cars lined up at (20..23, 30), one checkpoint and
// a route of four waypoints.
std::unique_ptr<Track> goodTrack() {
    // The grid is all code 0 and all 50 waypoints get a valid cell, (30, 50) for odd numbers and
    // (60, 50) for even ones, though only four count. A case that raises the count therefore meets
    // no bad waypoint but the one it sets itself.
    auto t = std::make_unique<Track>(uniformTrack(0));
    const Place starts[5] = {{}, {20, 30, 2}, {21, 30, 8}, {22, 30, 4}, {23, 30, 6}};
    for (int k = 1; k <= 4; ++k) t->startCells[k] = starts[k];
    t->checkpoints[1] = {40, 40};
    for (int i = 1; i <= 50; ++i) t->waypoints[i] = {static_cast<std::int16_t>(i % 2 ? 30 : 60), 50};
    t->waypointCount = 4;
    return t;
}

// Lists the cars in order 1 to 4, the order in which the tests compare them with firstPassCars.
std::vector<CarAtStart> namedPlacement(const Track& t) {
    std::vector<CarAtStart> cars;
    for (int k = 1; k <= 4; ++k) cars.push_back({t.startCells[k].x, t.startCells[k].y, t.startCells[k].heading});
    return cars;
}

// One change to a fresh goodTrack, so a refusal can come only from that change.
struct NamedCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Track&);
    bool accepted;
    const char* messageNames;  // a text the message must hold (also the file name, always)
};

// Most limits are held from both sides. For duorace's cars 1 and 2 the accepted columns run from 5
// to 96 and the rows from 4 to 97: (5, 4) and (96, 97) pass, while column 4, column 97, row 3 and
// row 98 are refused. Cars 3 and 4 need only lie in cells 1 to 99.
const NamedCase namedCases[] = {
    {"tile code 16 in cell 3,7", [](Track& t) { t.grid[3][7] = 16; }, false, "3,7"},
    {"tile code -1 in the last cell", [](Track& t) { t.grid[99][99] = -1; }, false, "99,99"},
    {"tile codes 6..9 and 15 have no picture but can be raced on",
     [](Track& t) {
         t.grid[20][31] = 6;
         t.grid[21][31] = 15;
     },
     true, ""},
    {"start cell 3 in column 0",
     [](Track& t) {
         t.startCells[3] = {0, 50, 5};
     },
     false, "start cell 3"},
    {"start cell 4 in row 100",
     [](Track& t) {
         t.startCells[4] = {50, 100, 5};
     },
     false, "start cell 4"},
    {"start cell 3 in the corner cell 1,1",
     [](Track& t) {
         t.startCells[3] = {1, 1, 5};
     },
     true, ""},
    {"heading 9", [](Track& t) { t.startCells[2].heading = 9; }, false, "9"},
    {"heading -1", [](Track& t) { t.startCells[1].heading = -1; }, false, "-1"},
    {"heading 8 stands", [](Track& t) { t.startCells[1].heading = 8; }, true, ""},
    {"checkpoint 5 in column 100",
     [](Track& t) {
         t.checkpoints[5] = {100, 1};
     },
     false, "checkpoint 5"},
    {"checkpoint 2 at 0,7",
     [](Track& t) {
         // Only the pair (0, 0) means no checkpoint; a zero in one coordinate alone is refused.
         t.checkpoints[2] = {0, 7};
     },
     false, "checkpoint 2"},
    {"checkpoints at 0,0 mean none",
     [](Track& t) {
         t.checkpoints[1] = {0, 0};
     },
     true, ""},
    {"waypoint 3 at 0,0 on a route of 4",
     [](Track& t) {
         // Unlike a checkpoint, a waypoint within the route has no "none" value, so (0, 0) is
         // refused here.
         t.waypoints[3] = {0, 0};
     },
     false, "waypoint 3"},
    {"waypoint 40 outside a route of 4 is never used",
     [](Track& t) {
         t.waypoints[40] = {-5, 200};
     },
     true, ""},
    {"a count of 60 makes all 50 waypoints count",
     [](Track& t) {
         // The count is held to 50, which brings waypoint 40 into the route; with the count of 4
         // in the case before, the same bad waypoint goes unnoticed.
         t.waypointCount = 60;
         t.waypoints[40] = {-5, 200};
     },
     false, "waypoint 40"},
    {"car 1's view would start left of the grid",
     [](Track& t) {
         t.startCells[1] = {4, 50, 0};
     },
     false, "start cell 1"},
    {"car 2's view would end right of the grid",
     [](Track& t) {
         t.startCells[2] = {97, 50, 0};
     },
     false, "start cell 2"},
    {"car 1's view would start above the grid",
     [](Track& t) {
         t.startCells[1] = {50, 3, 0};
     },
     false, "start cell 1"},
    {"car 2's view would end below the grid",
     [](Track& t) {
         t.startCells[2] = {50, 98, 0};
     },
     false, "start cell 2"},
    {"views that just fit",
     [](Track& t) {
         t.startCells[1] = {5, 4, 0};
         t.startCells[2] = {96, 97, 0};
     },
     true, ""},
    {"a computer car may start at the edge",
     [](Track& t) {
         t.startCells[4] = {99, 99, 5};
     },
     true, ""},
};

// Each case runs in its own folder: the changed track is written as named.ort, a demo that names
// it is replayed headless, and the first pass in the trace shows where the cars really started.
// That placement, not just the message, tells which track was raced on.
TEST(NamedTrack, RefusesWhatTheRaceCannotUseAndRacesOnTheDefault) {
    for (const NamedCase& c : namedCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        auto track = goodTrack();
        c.change(*track);
        writeTrack("named.ort", *track);
        const std::string demo = raceDemo("named");
        writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
        // Taken after all the inputs are written, so a later difference can come only from the
        // program's run.
        const std::vector<std::string> before = directoryNames();
        const ProgramRun run =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 10.0);
        // A refused track is no failure of the program: the exit code is 0 in both kinds of case.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.accepted) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(firstPassCars("t.txt"), namedPlacement(*track));
        } else {
            EXPECT_NE(run.err.find("named.ort"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.messageNames), std::string::npos) << run.err;
            // One line end means one message, even where a single bad value could be reported more
            // than once.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
        }
        std::vector<std::string> after = directoryNames();
        // The trace was asked for by this test, so it is taken out before the listings are
        // compared; any other new or lost file fails the case.
        after.erase(std::remove(after.begin(), after.end(), "t.txt"), after.end());
        EXPECT_EQ(after, before);
    }
}

// The same good track is cut to different lengths, so its length alone decides. A missing file and
// an empty one are separate cases, since the first is reported as not found and the second as too
// short.
TEST(NamedTrack, ShortFileIsRefusedAndMissingFileSkippedWithALineOnStderr) {
    struct Case {
        const char* what;
        int bytes;  // -1: no file
    };
    const Case cases[] = {{"missing", -1},
                          {"empty", 0},
                          {"one byte short", trackFileBytes - 1},
                          {"grid only", trackFileWords * 2 - 258},
                          {"one byte too many is fine", trackFileBytes + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        if (c.bytes >= 0) {
            // One byte more than a full track: the encoded track leaves the last byte zero, and
            // the resize below then keeps that extra byte or cuts the tail off.
            std::vector<std::uint8_t> bytes(trackFileBytes + 1);
            encodeTrack(*goodTrack(), bytes.data());
            bytes.resize(static_cast<std::size_t>(c.bytes));
            // With 0 bytes this still creates the file, which sets the empty case apart from the
            // missing one.
            writeFile("named.ort", bytes);
        }
        const std::string demo = raceDemo("named");
        writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
        const ProgramRun run =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 10.0);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.bytes < 0) {
            EXPECT_EQ(run.err, "duorace: named.ort: not found; racing on the default track\n");
            EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
        } else if (c.bytes > trackFileBytes) {
            EXPECT_EQ(run.err, "");
            // goodTrack gives the same values at every call, so a new one can stand for the track
            // written above.
            EXPECT_EQ(firstPassCars("t.txt"), namedPlacement(*goodTrack()));
        } else {
            EXPECT_NE(run.err.find("named.ort"), std::string::npos) << run.err;
            // The message must hold this number as well as the file name.
            EXPECT_NE(run.err.find("19860"), std::string::npos) << run.err;
            EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
        }
    }
}

// Solorace accepts car 1 in rows 3 to 96, one row higher at both ends than duorace's 4 to 97. The
// rows tried are the last refused and the first accepted at each end.
TEST(NamedTrack, SoloraceChecksItsOwnViewOfRowsAboveTwoAndBelowThree) {
    struct Case {
        int y;
        bool accepted;
    };
    const Case cases[] = {{2, false}, {3, true}, {96, true}, {97, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("car 1 in row " + std::to_string(c.y));
        TempDir dir;
        writeRaceFiles();
        auto track = goodTrack();
        track->startCells[1] = {50, static_cast<std::int16_t>(c.y), 0};
        // Car 2 takes no start cell in solorace: a start cell at the edge is no fault of its.
        track->startCells[2] = {99, 99, 0};
        writeTrack("named.ort", *track);
        const std::string demo = raceDemo("named");
        writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
        const ProgramRun run =
            runBinary(SOLORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 10.0);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<CarAtStart> cars = firstPassCars("t.txt");
        // Stops the test before cars[0] is read from a trace that held no cars.
        ASSERT_EQ(cars.size(), 4u);
        if (c.accepted) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(cars[0], (CarAtStart{50, c.y, 0}));
        } else {
            EXPECT_NE(run.err.find("start cell 1"), std::string::npos) << run.err;
            // Car 1's default place, which shows that the refused track did not move it.
            EXPECT_EQ(cars[0], (CarAtStart{54, 53, 0}));
        }
    }
}

// There is no other track to fall back on, so both programs must end with code 1. A missing or
// short file ends them silently; a bad tile code must be reported with the file name, the cell and
// the code.
TEST(DefaultTrack, EndsTheProgramWithExitCodeOne) {
    struct Case {
        const char* what;
        int bytes;             // -1: no file
        int badX, badY, code;  // badX 0: no bad cell
        const char* message;   // "" for none
    };
    const Case cases[] = {
        {"missing", -1, 0, 0, 0, ""},
        {"empty", 0, 0, 0, 0, ""},
        {"shorter than its grid", trackGridWords * 2 - 1, 0, 0, 0, ""},
        {"code 16 in cell 3,7", trackFileBytes, 3, 7, 16, "3,7"},
        {"code -1 in cell 1,1", trackFileBytes, 1, 1, -1, "1,1"},
        {"code 32767 in the last cell of a bare grid", trackGridWords * 2, 99, 99, 32767, "99,99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        // This one-argument std::remove deletes a file, unlike the algorithm used on the listing
        // above. It clears the name for the missing case; the other cases write the file anew.
        std::remove("zakl.ort");
        if (c.bytes >= 0) {
            auto track = std::make_unique<Track>(uniformTrack(0));
            if (c.badX > 0) track->grid[c.badX][c.badY] = static_cast<TileCode>(c.code);
            std::vector<std::uint8_t> bytes(trackFileBytes);
            encodeTrack(*track, bytes.data());
            // Cutting to trackGridWords * 2 bytes leaves the bare grid, whose cell (99, 99) is
            // still checked; one byte less no longer holds a whole grid.
            bytes.resize(static_cast<std::size_t>(c.bytes));
            writeFile("zakl.ort", bytes);
        }
        const std::string demo = raceDemo("");
        writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
        // One listing serves both programs, and no trace is asked for, so the folder must be
        // exactly the same after the two runs.
        const std::vector<std::string> before = directoryNames();
        for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
            SCOPED_TRACE(binary);
            const ProgramRun run = runBinary(binary, {"--headless", "--replay", "d.demo"}, "", 10.0);
            EXPECT_EQ(run.exitCode, 1);
            if (*c.message == '\0') {
                EXPECT_EQ(run.err, "");
            } else {
                EXPECT_NE(run.err.find("zakl.ort"), std::string::npos) << run.err;
                EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
                EXPECT_NE(run.err.find(std::to_string(c.code)), std::string::npos) << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            }
            // The program must end before it prints this text.
            EXPECT_EQ(run.out.find("Prvni hrac"), std::string::npos);
        }
        EXPECT_EQ(directoryNames(), before);
    }
}

// The counterpart of the case one byte shorter than the grid: here the grid is whole and the start
// cells, checkpoints and waypoints are absent, yet the race runs from the default places without a
// message.
TEST(DefaultTrack, AGridWithoutTheRestIsEnough) {
    TempDir dir;
    writeRaceFiles();
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(uniformTrack(1), bytes.data());
    bytes.resize(trackGridWords * 2);
    writeFile("zakl.ort", bytes);
    const std::string demo = raceDemo("");
    writeFile("d.demo", std::vector<std::uint8_t>(demo.begin(), demo.end()));
    const ProgramRun run =
        runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 10.0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
}

}  // namespace
