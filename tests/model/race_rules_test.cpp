// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-worked races on small tracks: fields of the trace worked out from the rules, checked on
// the race model (the oracle of the replay comparison) and on the real programs alike.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tests/model/demo_maker.h"
#include "tests/model/race_model.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run.h"

namespace {

// The order is that of the comma-separated values in a car's part of a trace line. fieldOf counts
// its way to a value by the enumerator's number, so a reordering here reads the wrong value and
// still compiles.
enum Field { fX, fY, fHeading, fSprite, fDelay, fTick, fLaps, fSeen, fWaypoint };

// One expected value. pass and car count from 1, and pass may not exceed the case's lastPass,
// because it indexes the trace lines directly. {2, 1, fX, 31} reads: after pass 2, car 1 is in
// column 31.
struct Check {
    int pass;
    int car;
    Field field;
    int value;
};

struct RuleCase {
    const char* name;
    model::Program program;
    int players;
    int speed;
    std::function<void(ModelTrack&)> track;  // changes to the base track; null: no named track
    std::vector<model::Key> keys;            // a final Esc is added
    // The pass of the closing Esc and also the exact number of lines both traces must have.
    int lastPass;
    std::vector<Check> checks;
};

// All road; car 1 at (30, 30) north, car 2 at (40, 40) with no heading, car 3 at (50, 50)
// north, car 4 at (70, 70) south; no checkpoints; every waypoint far off at (20, 90).
ModelTrack baseTrack() {
    ModelTrack t;
    // Row 0 is filler, since cars count from 1. Each row is x, y and heading. Headings run
    // clockwise from 0 for north, so 2 is east and 4 is south, and 8 stands for none.
    const int starts[5][3] = {{0, 0, 0}, {30, 30, 0}, {40, 40, 8}, {50, 50, 0}, {70, 70, 4}};
    for (int k = 1; k <= 4; ++k)
        for (int f = 0; f < 3; ++f) t.start[k][f] = static_cast<std::int16_t>(starts[k][f]);
    // Fills all fifty slots and not just the ten in use, so a case that changes waypointCount
    // still finds a far-off point in the slots it does not set itself.
    for (int k = 1; k <= 50; ++k) t.waypoints[k][0] = 20, t.waypoints[k][1] = 90;
    t.waypointCount = 10;
    return t;
}

// Overwrites a single slot, with k counted from 1. waypointCount stays as it is, so a case that
// needs another count sets it separately.
void waypoint(ModelTrack& t, int k, int x, int y) {
    t.waypoints[k][0] = static_cast<std::int16_t>(x);
    t.waypoints[k][1] = static_cast<std::int16_t>(y);
}

// Blocks the eight neighbours of a cell and leaves the cell itself alone. There is no bounds
// check, so (x, y) must lie at least one cell inside the grid.
void treesAround(ModelTrack& t, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) t.grid[x + dx][y + dy] = 10;
}

const model::Program duo = model::Program::duorace;
const model::Program solo = model::Program::solorace;

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid throughout the test.
const std::vector<RuleCase>& ruleCases() {
    // In the first case car 3 stands at (50, 50). Waypoint 1 at (51, 49) is one cell away and
    // counts as reached, so the same call goes on to waypoint 2 at (52, 50), due east: heading 2,
    // index 2. Speed 5 holds the car in column 50 during that pass, which shows that the aim
    // changes without a move. In the second case (52, 48) is two cells away, so the index stays at
    // 1.
    static const std::vector<RuleCase> cases{
        {"a reached waypoint gives way to the next in the same call",
         duo,
         2,
         5,
         [](ModelTrack& t) { waypoint(t, 1, 51, 49), waypoint(t, 2, 52, 50); },
         {},
         3,
         {{1, 3, fHeading, 2}, {1, 3, fWaypoint, 2}, {1, 3, fTick, 1}, {1, 3, fX, 50}}},
        {"waypoint north-east aims north-east",
         duo,
         2,
         5,
         [](ModelTrack& t) { waypoint(t, 1, 52, 48); },
         {},
         2,
         {{1, 3, fHeading, 1}, {1, 3, fWaypoint, 1}}},
        {"waypoint south aims south",
         duo,
         2,
         5,
         [](ModelTrack& t) { waypoint(t, 1, 50, 52); },
         {},
         2,
         {{1, 3, fHeading, 4}}},
        {"waypoint south-west aims south-west",
         duo,
         2,
         5,
         [](ModelTrack& t) { waypoint(t, 1, 48, 52); },
         {},
         2,
         {{1, 3, fHeading, 5}}},
        {"arriving at the last waypoint aims at it and wraps the index",
         duo,
         2,
         5,
         [](ModelTrack& t) {
             // Waypoints 1 to 4 all lie within one cell of car 3 at (50, 50), so a single call
             // passes them and aims at waypoint 5, ten columns to the east. That gives heading 2
             // while the index already reads 1.
             t.waypointCount = 5;
             waypoint(t, 1, 50, 50), waypoint(t, 2, 51, 50), waypoint(t, 3, 49, 49), waypoint(t, 4, 50, 51);
             waypoint(t, 5, 60, 50);
         },
         {},
         2,
         {{1, 3, fHeading, 2}, {1, 3, fWaypoint, 1}}},
        {"fifty advances in one call keep the heading",
         duo,
         2,
         5,
         [](ModelTrack& t) {
             // With all fifty slots on the car's own cell no waypoint offers a direction, and only
             // the limit on advances ends the call. Start heading 3 differs from the base track's
             // 0, so finding 3 afterwards shows that it was kept and not reset.
             t.waypointCount = 7;
             t.start[3][2] = 3;
             for (int k = 1; k <= 50; ++k) waypoint(t, k, 50, 50);
         },
         {},
         2,
         {{1, 3, fHeading, 3}, {1, 3, fWaypoint, 2}}},
        {"fifty advances with no heading end in heading 0",
         duo,
         2,
         5,
         [](ModelTrack& t) {
             // The same fifty slots as in the case before, but the car starts with heading 8. That
             // value is not kept as 3 was: the call ends with heading 0, and with a count of 0 the
             // index ends at 1.
             t.waypointCount = 0;
             t.start[3][2] = 8;
             for (int k = 1; k <= 50; ++k) waypoint(t, k, 50, 50);
         },
         {},
         2,
         {{1, 3, fHeading, 0}, {1, 3, fWaypoint, 1}}},
        {"north blocked by a tree detours towards a waypoint to the east",
         duo,
         2,
         5,
         [](ModelTrack& t) { t.grid[50][49] = 10, waypoint(t, 1, 51, 40); },
         {},
         2,
         {{1, 3, fHeading, 1}}},
        {"north blocked by a tree detours towards a waypoint to the west",
         duo,
         2,
         5,
         [](ModelTrack& t) { t.grid[50][49] = 13, waypoint(t, 1, 49, 40); },
         {},
         2,
         {{1, 3, fHeading, 7}}},
        {"east blocked by a car detours towards a waypoint to the south",
         duo,
         2,
         5,
         [](ModelTrack& t) { t.start[4][0] = 51, t.start[4][1] = 50, waypoint(t, 1, 60, 51); },
         {},
         2,
         {{1, 3, fHeading, 3}}},
        {"with no player the delays follow car 1's down",
         duo,
         0,
         10,
         nullptr,
         {},
         4,
         {{1, 1, fDelay, 9},
          {1, 2, fDelay, 10},
          {1, 3, fDelay, 10},
          {1, 4, fDelay, 10},
          {2, 1, fDelay, 8},
          {2, 2, fDelay, 9},
          {2, 3, fDelay, 10},
          {2, 4, fDelay, 9},
          {3, 1, fDelay, 7},
          {3, 2, fDelay, 8},
          {3, 3, fDelay, 9},
          {3, 4, fDelay, 8}}},
        {"one player keeps every delay",
         duo,
         1,
         3,
         nullptr,
         {},
         40,
         {{40, 1, fDelay, 3}, {40, 2, fDelay, 3}, {40, 3, fDelay, 3}, {40, 4, fDelay, 3}}},
        {"car 3 of the wide edition follows car 1 one pass behind car 2",
         solo,
         0,
         10,
         nullptr,
         {},
         4,
         {{2, 1, fDelay, 8},
          {2, 2, fDelay, 9},
          {2, 3, fDelay, 10},
          {3, 1, fDelay, 7},
          {3, 2, fDelay, 8},
          {3, 3, fDelay, 9},
          {3, 4, fDelay, 8}}},
        {"cars 2 and 4 of the wide edition never take a turn",
         solo,
         1,
         0,
         nullptr,
         {},
         6,
         {{6, 2, fX, 0},
          {6, 2, fY, 53},
          {6, 2, fTick, 0},
          {6, 4, fX, 57},
          {6, 4, fY, 0},
          {6, 4, fTick, 0},
          {6, 1, fTick, 1},
          {6, 3, fTick, 1}}},
        {"a key after Esc in the same poll counts and the race goes on",
         duo,
         2,
         0,
         [](ModelTrack&) {},
         {{1, 27}, {1, 77}},
         3,
         {{1, 1, fY, 29}, {1, 1, fHeading, 1}, {2, 1, fX, 31}, {2, 1, fY, 28}, {2, 1, fSprite, 0}}},
        {"the second half of an extended key comes from a later line",
         duo,
         2,
         0,
         [](ModelTrack&) {},
         {{1, 'd'}, {1, 0}, {5, 75}},
         6,
         {{1, 1, fHeading, 7}, {1, 2, fHeading, 8}, {2, 1, fX, 29}, {5, 1, fHeading, 7}}},
        {"a heading of 8 turns to 0 with d",
         duo,
         2,
         0,
         [](ModelTrack&) {},
         {{1, 'd'}},
         3,
         {{1, 2, fHeading, 0}, {1, 2, fSprite, 8}, {1, 2, fY, 40}, {2, 2, fY, 39}, {2, 2, fSprite, 0}}},
        {"a cell both checkpoint and start cell counts a lap in every turn",
         duo,
         2,
         0,
         [](ModelTrack& t) {
             // Checkpoint and start cell coincide under car 3, and the ring of trees holds it
             // there. Each turn therefore sees the checkpoint, counts the lap and clears the mark
             // again: 1 lap after pass 1, 5 laps after pass 5, with fSeen at 0.
             t.checkpoints[1][0] = 50, t.checkpoints[1][1] = 50;
             treesAround(t, 50, 50);
         },
         {},
         5,
         {{1, 3, fLaps, 1}, {5, 3, fLaps, 5}, {5, 3, fSeen, 0}, {5, 3, fX, 50}}},
        {"a lap needs a checkpoint first",
         duo,
         2,
         0,
         [](ModelTrack& t) {
             // Car 1 drives east over a checkpoint onto start cell 4, which car 4 leaves in its
             // first turn, and stops there at the water.
             t.start[1][2] = 2;
             // Car 1 goes from column 30 to 31 in pass 1, which marks the checkpoint but gives no
             // lap. Column 32 in pass 2 is a start cell, so the lap counts and the mark is
             // cleared.
             t.checkpoints[3][0] = 31, t.checkpoints[3][1] = 30;
             t.start[4][0] = 32, t.start[4][1] = 30;
             // Keeps car 1 on the start cell through pass 4. Its laps stay at 1 there, because no
             // checkpoint has been crossed since the first lap.
             t.grid[33][30] = 11;
         },
         {},
         4,
         {{1, 1, fX, 31},
          {1, 1, fSeen, 1},
          {1, 1, fLaps, 0},
          {2, 1, fX, 32},
          {2, 1, fLaps, 1},
          {2, 1, fSeen, 0},
          {4, 1, fX, 32},
          {4, 1, fLaps, 1}}},
        {"the player move stops a view car at row 10",
         duo,
         2,
         0,
         [](ModelTrack& t) { t.start[1][1] = 11; },
         {},
         3,
         {{1, 1, fY, 10}, {2, 1, fY, 10}, {3, 1, fY, 10}}},
        {"the player move stops a view car at column 90",
         duo,
         2,
         0,
         [](ModelTrack& t) { t.start[1][0] = 89, t.start[1][2] = 2; },
         {},
         3,
         {{1, 1, fX, 90}, {3, 1, fX, 90}}},
        {"a computer car may move north into row 5",
         duo,
         2,
         0,
         [](ModelTrack& t) { t.start[3][1] = 6, waypoint(t, 1, 50, 1); },
         {},
         2,
         {{1, 3, fY, 5}}},
    };
    return cases;
}

// Splits the line at white space and then the chosen part at commas. For car 3 and fHeading it
// reads four parts, then three values.
std::string fieldOf(const std::string& traceLine, int car, Field field) {
    std::istringstream in(traceLine);
    std::string part;
    // Runs car + 1 times, because one part precedes that of car 1.
    for (int k = 0; k <= car; ++k) in >> part;
    std::istringstream fields(part);
    std::string value;
    for (int f = 0; f <= field; ++f) std::getline(fields, value, ',');
    return value;
}

model::Demo demoFor(const RuleCase& c) {
    model::Demo d;
    d.seed1 = 11;
    d.seed2 = 12;
    // The answers must stand in the order in which the program asks: players, arrow, track, speed,
    // weather. The track is named t, matching t.ort, only when the case has a track function.
    d.answers = {std::to_string(c.players), "n", c.track ? "t" : "", std::to_string(c.speed), "s"};
    d.keys = c.keys;
    // Esc is appended last, so the case's own keys must not lie after lastPass if the list is to
    // stay in pass order.
    d.keys.push_back({c.lastPass, 27});
    return d;
}

// Each case gives the same track files and the same demo to the model and to the real program.
// Both traces are then held against the hand-worked values and not just against each other, so a
// mistake shared by both still shows.
TEST(RaceRules, handWorkedPassesHoldForTheModelAndTheProgram) {
    TempDir dir;
    writeFixtureTiles('s');
    writeFixtureCars();
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        model::Files files;
        ModelTrack plain;
        files["zakl.ort"] = trackBytes(plain.words(false));
        if (c.track) {
            // A fresh copy for each case, so one case's changes cannot reach the next.
            ModelTrack t = baseTrack();
            c.track(t);
            files["t.ort"] = trackBytes(t.words(true));
        }
        // The folder is shared by all cases, so these files replace those of the case before. A
        // t.ort left behind is not named in the demo of a case without a track.
        for (const auto& [name, bytes] : files) writeFile(dir.path() + "/" + name, bytes);
        const model::Demo demo = demoFor(c);
        writeText(dir.path() + "/d.demo", model::demoText(demo));
        const model::Outcome expected = model::play(c.program, demo, files);
        ASSERT_TRUE(expected.finished) << expected.failure;
        // A function with an empty body still counts as set, so such a case races the unchanged
        // base track under the name t. Only nullptr leaves the named track out.
        EXPECT_EQ(expected.namedTrackUsed, static_cast<bool>(c.track));
        const bool isDuo = c.program == duo;
        const ProgramRun run =
            runBinary(isDuo ? DUORACE_BINARY : SOLORACE_BINARY,
                      {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 20.0, {}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> got;
        {
            std::istringstream in(readText(dir.path() + "/t.txt"));
            for (std::string l; std::getline(in, l);) got.push_back(l);
        }
        // These two checks must stop the test, because the loop below indexes both traces without
        // looking at their length.
        ASSERT_EQ(expected.trace.size(), static_cast<std::size_t>(c.lastPass));
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.lastPass));
        for (const Check& k : c.checks) {
            // The field appears as its number in the enum, so field 2 in a failure message is the
            // heading.
            SCOPED_TRACE("pass " + std::to_string(k.pass) + ", car " + std::to_string(k.car) + ", field " +
                         std::to_string(k.field));
            const std::size_t line = static_cast<std::size_t>(k.pass - 1);
            // The comparison is between texts, so a value must be traced as a plain decimal: 09
            // would not match 9.
            EXPECT_EQ(fieldOf(expected.trace[line], k.car, k.field), std::to_string(k.value)) << "model";
            EXPECT_EQ(fieldOf(got[line], k.car, k.field), std::to_string(k.value)) << "program";
        }
    }
}

}  // namespace
