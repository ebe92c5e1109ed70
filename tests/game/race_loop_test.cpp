// SPDX-License-Identifier: GPL-3.0-or-later
// The race loop, set up headless from a scripted dialogue: the order of the turns, ticks and
// delays and every delay rule, the steering keys, checkpoints and laps, the trace line, and
// the wide edition's pass with its two racing cars.
#include "game/race_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/lap_rules.h"
#include "core/world.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "game/demo_session.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"

namespace {

using fixture::paintMap;
using fixture::runPasses;
using fixture::setUpRaceWith;

// A named track: every cell road unless painted, the four start cells, checkpoints unused
// (0, 0) unless given, all waypoints on one cell.
Track trackWith(const Place (&starts)[4], TileCode ground = 0, Cell waypoint = {80, 80}) {
    Track t = uniformTrack(ground);
    for (int k = 1; k <= 4; ++k) t.startCells[k] = {starts[k - 1].x, starts[k - 1].y, starts[k - 1].heading};
    for (Cell& w : t.waypoints) w = waypoint;
    t.waypointCount = 2;
    return t;
}

void pushKeys(std::initializer_list<int> codes) {
    for (int c : codes) keyboardPush(static_cast<std::uint8_t>(c));
}

const Track& openGrid() {
    static const Track grid = uniformTrack(0);
    return grid;
}

// Cars that want the same cell in the first pass: the earlier car in the pass order takes it,
// whichever side it comes from.
TEST(RaceLoop, CarsTakeTheirTurnsInOrder) {
    struct Case {
        const char* what;
        const Edition* ed;
        Place starts[4];
        Place after[4];  // x, y after the first pass (heading unused)
    };
    const Case cases[] = {
        {"car 1 before car 2, car 3 before car 4",
         &splitEdition,
         {{50, 50, 2}, {52, 50, 6}, {50, 60, 2}, {52, 60, 6}},
         {{51, 50, 0}, {52, 50, 0}, {51, 60, 0}, {52, 60, 0}}},
        {"the same from the other side",
         &splitEdition,
         {{52, 50, 6}, {50, 50, 2}, {52, 60, 6}, {50, 60, 2}},
         {{51, 50, 0}, {50, 50, 0}, {51, 60, 0}, {50, 60, 0}}},
        {"car 2 before car 3",
         &splitEdition,
         {{30, 30, 8}, {50, 50, 2}, {52, 50, 6}, {70, 70, 8}},
         {{30, 30, 0}, {51, 50, 0}, {52, 50, 0}, {70, 70, 0}}},
        {"car 2 before car 3, other side",
         &splitEdition,
         {{30, 30, 8}, {52, 50, 6}, {50, 50, 2}, {70, 70, 8}},
         {{30, 30, 0}, {51, 50, 0}, {50, 50, 0}, {70, 70, 0}}},
        {"wide: car 1 before car 3",
         &wideEdition,
         {{50, 50, 2}, {10, 10, 0}, {52, 50, 6}, {10, 12, 0}},
         {{51, 50, 0}, {0, 53, 0}, {52, 50, 0}, {57, 0, 0}}},
        {"wide: car 1 before car 3, other side",
         &wideEdition,
         {{52, 50, 6}, {10, 10, 0}, {50, 50, 2}, {10, 12, 0}},
         {{51, 50, 0}, {0, 53, 0}, {50, 50, 0}, {57, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Track track = trackWith(c.starts);
        setUpRaceWith(*c.ed, c.ed == &splitEdition ? 2 : 1, 0, openGrid(), &track);
        ASSERT_TRUE(runPasses(1));
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(::testing::Message() << "car " << k);
            EXPECT_EQ(world.cars[k].x, c.after[k - 1].x);
            EXPECT_EQ(world.cars[k].y, c.after[k - 1].y);
        }
    }
}

// With one or two players every delay stays at the Speed answer; a car with delay d takes its
// first turn in pass d + 1 and then one every d passes (every pass with delay 0).
TEST(RaceLoop, TicksAndTurnsFollowTheDelay) {
    for (int players : {1, 2}) {
        for (int speed : {0, 1, 2, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << players << " players, speed " << speed);
            TempDir dir;
            // The four cars in a row on an east-bound road; the route lies at its east end.
            Track track = trackWith({{20, 40, 2}, {30, 40, 2}, {40, 40, 2}, {50, 40, 2}}, 10, {88, 40});
            for (int x = 15; x <= 89; ++x) track.grid[x][40] = 0;
            setUpRaceWith(splitEdition, players, speed, openGrid(), &track);
            const int startX[5] = {0, 20, 30, 40, 50};
            for (int p = 1; p <= 3 * speed + 2; ++p) {
                SCOPED_TRACE(::testing::Message() << "pass " << p);
                ASSERT_TRUE(runPasses(1));
                const int turns = speed <= 0 ? p : (p - 1) / speed;
                const int tick = speed <= 0 ? 1 : (p - 1) % speed + 1;
                for (int k = 1; k <= 4; ++k) {
                    SCOPED_TRACE(::testing::Message() << "car " << k);
                    EXPECT_EQ(world.cars[k].delay, speed);
                    EXPECT_EQ(world.cars[k].tick, tick);
                    EXPECT_EQ(world.cars[k].x, startX[k] + turns);
                }
            }
        }
    }
}

// With no player car 1's delay falls every pass, car 2 and car 4 follow it one pass later and
// car 3 follows car 2 one pass after that; the wide edition runs the same rules.
TEST(RaceLoop, WithoutPlayersTheDelaysCascadeDown) {
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        SCOPED_TRACE(ed->programName);
        TempDir dir;
        const int s = 10;
        setUpRaceWith(*ed, 0, s, openGrid(), nullptr);
        for (int p = 1; p <= 25; ++p) {
            SCOPED_TRACE(::testing::Message() << "pass " << p);
            ASSERT_TRUE(runPasses(1));
            EXPECT_EQ(world.cars[1].delay, s - p);
            EXPECT_EQ(world.cars[2].delay, s + 1 - p);
            EXPECT_EQ(world.cars[3].delay, std::min(s, s + 2 - p));
            EXPECT_EQ(world.cars[4].delay, s + 1 - p);
        }
    }
}

// Car 1's delay lowered from -32768 wraps to 32767; car 4 wraps in its next turn through the
// rule of its turn and follows car 1 again, while cars 2 and 3 stay at -32768. Car 1's next
// turn comes when its rising tick meets its falling delay.
TEST(RaceLoop, DelayWrapsFromTheBottomWithoutPlayers) {
    TempDir dir;
    setUpRaceWith(splitEdition, 0, 0, openGrid(), nullptr);
    struct Check {
        int pass;
        std::int16_t d1, d2, d3, d4, t1, t4;
    };
    constexpr Check checks[] = {
        {32767, -32767, -32766, -32765, -32766, 1, 1},       {32768, -32768, -32767, -32766, -32767, 1, 1},
        {32769, 32767, -32768, -32767, -32768, 1, 1},        {32770, 32766, -32768, -32768, 32767, 2, 1},
        {32771, 32765, -32768, -32768, 32766, 3, 2},         {40000, 25536, -32768, -32768, 25537, 7232, 7231},
        {49152, 16384, -32768, -32768, 16385, 16384, 16383}, {49153, 16383, -32768, -32768, 16384, 1, 16384},
        {49154, 16382, -32768, -32768, 16383, 2, 1},         {49155, 16381, -32768, -32768, 16382, 3, 2},
    };
    int done = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(::testing::Message() << "pass " << c.pass);
        ASSERT_TRUE(runPasses(c.pass - done));
        done = c.pass;
        EXPECT_EQ(world.cars[1].delay, c.d1);
        EXPECT_EQ(world.cars[2].delay, c.d2);
        EXPECT_EQ(world.cars[3].delay, c.d3);
        EXPECT_EQ(world.cars[4].delay, c.d4);
        EXPECT_EQ(world.cars[1].tick, c.t1);
        EXPECT_EQ(world.cars[4].tick, c.t4);
        EXPECT_EQ(world.cars[2].tick, 1);
        EXPECT_EQ(world.cars[3].tick, 1);
    }
}

// The rule of a computer car's turn: car 3 comes down towards car 2's delay, car 4 towards
// car 1's, before the pass's own rules. The wide edition's car 3 has no such rule, and its car
// 4 takes no turn. One player: car 1 keeps its delay, car 2 follows car 1 in the pass.
TEST(RaceLoop, ComputerTurnLowersTheDelayTowardsTheReferenceCar) {
    struct Case {
        const Edition* ed;
        std::int16_t before[4];
        std::int16_t after[4];
    };
    const Case cases[] = {
        {&splitEdition, {5, 10, 7, 7}, {5, 9, 6, 6}},  {&wideEdition, {5, 10, 7, 7}, {5, 9, 7, 6}},
        {&splitEdition, {10, 5, 7, 7}, {10, 5, 6, 6}}, {&wideEdition, {10, 5, 7, 7}, {10, 5, 6, 7}},
        {&splitEdition, {5, 5, 0, 0}, {5, 5, -1, -1}}, {&wideEdition, {5, 5, 0, 0}, {5, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ed->programName << " delays " << c.before[0] << "," << c.before[1] << ","
                                          << c.before[2] << "," << c.before[3]);
        TempDir dir;
        setUpRaceWith(*c.ed, 1, 5, openGrid(), nullptr);
        for (int k = 1; k <= 4; ++k) world.cars[k].delay = c.before[k - 1];
        // Cars 3 and 4 are due in the first pass, cars 1 and 2 are not.
        world.cars[3].tick = c.before[2];
        world.cars[4].tick = c.before[3];
        ASSERT_TRUE(runPasses(1));
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(world.cars[k].delay, c.after[k - 1]) << "car " << k;
    }
}

// Every pass's rules lower a delay towards the reference car's when it is greater, by one.
TEST(RaceLoop, PassRulesLowerDelaysByOne) {
    TempDir dir;
    setUpRaceWith(splitEdition, 1, 1000, openGrid(), nullptr);
    world.cars[1].delay = 1000;
    world.cars[2].delay = 2000;
    world.cars[3].delay = 3000;
    world.cars[4].delay = 4000;
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].delay, 1000);  // human: no rule
    EXPECT_EQ(world.cars[2].delay, 1999);
    EXPECT_EQ(world.cars[3].delay, 2999);
    EXPECT_EQ(world.cars[4].delay, 3999);
}

struct KeyCase {
    const char* what;
    std::vector<int> keys;
    std::int16_t heading1, heading2;
    bool goesOn;
    int lastKey;
};

// The keys waiting at the poll, with cars 1 and 2 starting at headings 0 and 8 (default
// placement, two players, no car due in the pass): only the last key read counts.
TEST(RaceLoop, SteeringKeys) {
    const KeyCase cases[] = {
        {"no key", {}, 0, 8, true, 0},
        {"K turns car 1 left", {'K'}, 7, 8, true, 'K'},
        {"left arrow", {0, 75}, 7, 8, true, 75},
        {"right arrow", {0, 77}, 1, 8, true, 77},
        {"M turns car 1 right", {'M'}, 1, 8, true, 'M'},
        {"a turns car 2 left from 8 to 7", {'a'}, 0, 7, true, 'a'},
        {"d turns car 2 right from 8 to 0", {'d'}, 0, 0, true, 'd'},
        {"lower-case k and m do nothing", {'k'}, 0, 8, true, 'k'},
        {"m", {'m'}, 0, 8, true, 'm'},
        {"upper-case A", {'A'}, 0, 8, true, 'A'},
        {"upper-case D", {'D'}, 0, 8, true, 'D'},
        {"Esc ends the race", {27}, 0, 8, false, 27},
        {"Esc followed by a key: the race goes on", {27, 'M'}, 1, 8, true, 'M'},
        {"a key followed by Esc", {'M', 27}, 0, 8, false, 27},
        {"two turns: only the last", {'M', 'K'}, 7, 8, true, 'K'},
        {"two turns the other way", {'K', 'M'}, 1, 8, true, 'M'},
        {"Esc before an arrow key", {27, 0, 75}, 7, 8, true, 75},
        {"a key before an arrow key", {'d', 0, 77}, 1, 8, true, 77},
        {"first half then Esc", {0, 27}, 0, 8, false, 27},
        {"car 2's keys, the last counts", {'d', 'a'}, 0, 7, true, 'a'},
        {"a car 1 key after a car 2 key", {'a', 'M'}, 1, 8, true, 'M'},
        {"the scan code of Esc after a first half", {0, 1}, 0, 8, true, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        setUpRaceWith(splitEdition, 2, 1000, openGrid(), nullptr);
        for (int k : c.keys) keyboardPush(static_cast<std::uint8_t>(k));
        EXPECT_EQ(runPasses(1), c.goesOn);
        EXPECT_EQ(world.cars[1].heading, c.heading1);
        EXPECT_EQ(world.cars[2].heading, c.heading2);
        EXPECT_EQ(raceLoop.lastKey, c.lastKey);
        EXPECT_FALSE(keyPressed()) << "the poll drains the buffer";
    }
}

// The first half of an extended key alone in the buffer: the poll waits for its second half,
// which a replay takes from its next key whatever its pass.
TEST(RaceLoop, ExtendedKeyCompletedByTheNextKey) {
    TempDir dir;
    setUpRaceWith(splitEdition, 2, 1000, openGrid(), nullptr);
    replayKeys({{1, 0}, {3, 77}, {9, 'K'}});
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(raceLoop.lastKey, 77);
    EXPECT_EQ(world.cars[1].heading, 1);
    ASSERT_TRUE(runPasses(7));
    EXPECT_EQ(world.cars[1].heading, 1);
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].heading, 0);
}

// Turning wraps between 0 and 7, and heading 8 turns to 7 leftwards and to 0 rightwards.
TEST(RaceLoop, TurningWrapsAndLeavesHeadingEight) {
    struct Case {
        std::int16_t h1, h2;
        int key;
        std::int16_t after1, after2;
    };
    constexpr Case cases[] = {
        {8, 0, 'K', 7, 0}, {8, 0, 'M', 0, 0}, {0, 8, 'a', 0, 7}, {7, 8, 'd', 7, 0}, {7, 7, 'M', 0, 7},
        {7, 7, 'd', 7, 0}, {0, 0, 'a', 0, 7}, {3, 4, 'K', 2, 4}, {3, 4, 'd', 3, 5}, {6, 1, 'M', 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "headings " << c.h1 << "," << c.h2 << " key " << c.key);
        TempDir dir;
        const Track track = trackWith({{50, 50, c.h1}, {60, 50, c.h2}, {50, 70, 0}, {60, 70, 0}});
        setUpRaceWith(splitEdition, 2, 1000, openGrid(), &track);
        pushKeys({c.key});
        ASSERT_TRUE(runPasses(1));
        EXPECT_EQ(world.cars[1].heading, c.after1);
        EXPECT_EQ(world.cars[2].heading, c.after2);
    }
}

// A key read in one pass turns once; the last key is kept, but a pass without keys turns
// nothing. Keys are read after the turns: the car moves in its old heading in that pass.
TEST(RaceLoop, AKeyTurnsOnceAndAfterTheTurns) {
    TempDir dir;
    const Track track = trackWith({{50, 50, 2}, {60, 60, 8}, {70, 70, 8}, {80, 80, 8}});
    setUpRaceWith(splitEdition, 2, 0, openGrid(), &track);
    pushKeys({'M'});
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].x, 51);
    EXPECT_EQ(world.cars[1].y, 50);
    EXPECT_EQ(world.cars[1].heading, 3);
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].x, 52);
    EXPECT_EQ(world.cars[1].y, 51);
    EXPECT_EQ(world.cars[1].heading, 3);
    EXPECT_EQ(raceLoop.lastKey, 'M');
    // A view car's turn keeps the cell it left; the computer cars never do.
    EXPECT_EQ(world.cars[1].prevX, 51);
    EXPECT_EQ(world.cars[1].prevY, 50);
    EXPECT_EQ(world.cars[2].prevX, 60);
    EXPECT_EQ(world.cars[2].prevY, 60);
    EXPECT_EQ(world.cars[3].prevX, 0);
    EXPECT_EQ(world.cars[3].prevY, 0);
    EXPECT_EQ(world.cars[4].prevX, 0);
    EXPECT_EQ(world.cars[4].prevY, 0);
}

// A view car steered by the driver: the driver's probe lets it go north from row 10, the
// player move does not (it needs row 11), so the car stands there as long as it aims north.
TEST(RaceLoop, DrivenViewCarStopsAtThePlayerMoveLimit) {
    TempDir dir;
    const Track track = trackWith({{50, 10, 0}, {60, 50, 0}, {70, 50, 0}, {80, 50, 0}}, 0, {50, 4});
    setUpRaceWith(splitEdition, 0, 0, openGrid(), &track);
    for (int p = 1; p <= 20; ++p) {
        ASSERT_TRUE(runPasses(1));
        EXPECT_EQ(world.cars[1].x, 50) << "pass " << p;
        EXPECT_EQ(world.cars[1].y, 10) << "pass " << p;
        EXPECT_EQ(world.cars[1].heading, 0) << "pass " << p;
    }
}

// In the pass that reads Esc the rest of the pass still runs: car 1 without a player still
// has its delay lowered.
TEST(RaceLoop, EscFinishesItsPass) {
    TempDir dir;
    setUpRaceWith(splitEdition, 0, 5, openGrid(), nullptr);
    pushKeys({27});
    EXPECT_FALSE(runPasses(1));
    EXPECT_EQ(world.cars[1].delay, 4);
    EXPECT_EQ(world.cars[1].tick, 1);
}

// Car 1 drives east along a road through a checkpoint to start cell 2 (which car 2 has left
// southwards) and stops there against a tree.
Track lapTrack(Cell checkpoint) {
    Track t = trackWith({{30, 50, 2}, {36, 50, 4}, {70, 70, 0}, {70, 72, 0}}, 10, {70, 71});
    paintMap(t.grid, 25, 50, {"............#"});
    for (int y = 51; y <= 56; ++y) t.grid[36][y] = 0;
    t.grid[70][70] = 0;
    t.grid[70][71] = 0;
    t.grid[70][72] = 0;
    t.checkpoints[1] = checkpoint;
    return t;
}

TEST(RaceLoop, CheckpointThenLap) {
    struct Case {
        const char* what;
        Cell checkpoint;
        int laps[10];  // car 1's laps after passes 1 to 10
        int seen[10];
    };
    const Case cases[] = {
        {"checkpoint on the way, lap once at the start cell",
         {33, 50},
         {0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
         {0, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
        // The checkpoint test comes first, so the first arrival counts at once.
        {"a cell that is both: a lap in every turn",
         {36, 50},
         {0, 0, 0, 0, 0, 1, 2, 3, 4, 5},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no checkpoint: no lap", {0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Track track = lapTrack(c.checkpoint);
        setUpRaceWith(splitEdition, 2, 0, openGrid(), &track);
        for (int p = 1; p <= 10; ++p) {
            SCOPED_TRACE(::testing::Message() << "pass " << p);
            ASSERT_TRUE(runPasses(1));
            EXPECT_EQ(world.cars[1].x, std::min(30 + p, 36));
            EXPECT_EQ(world.cars[1].laps, c.laps[p - 1]);
            EXPECT_EQ(world.cars[1].checkpointSeen, c.seen[p - 1] != 0);
            EXPECT_EQ(world.cars[2].laps, 0);
        }
    }
}

// A car standing on a cell that is a checkpoint and a start cell counts one lap per turn,
// so with delay 3 one every three passes.
TEST(RaceLoop, BothCellCountsOncePerTurn) {
    TempDir dir;
    Track track = lapTrack({30, 50});
    track.grid[31][50] = 10;  // car 1 stays on its start cell
    setUpRaceWith(splitEdition, 2, 3, openGrid(), &track);
    const int laps[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int p = 1; p <= 10; ++p) {
        ASSERT_TRUE(runPasses(1));
        EXPECT_EQ(world.cars[1].laps, laps[p - 1]) << "pass " << p;
    }
}

// A computer car boxed in on a cell that is a checkpoint and its start cell: its turns run the
// checkpoint test before the lap test too, so it counts a lap in its very first turn.
TEST(RaceLoop, ComputerCarOnABothCellCountsFromItsFirstTurn) {
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        SCOPED_TRACE(ed->programName);
        TempDir dir;
        Track track = trackWith({{30, 30, 0}, {40, 30, 0}, {50, 50, 2}, {60, 30, 0}}, 0, {70, 70});
        paintMap(track.grid, 49, 49, {"###", "#.#", "###"});
        track.checkpoints[4] = {50, 50};
        setUpRaceWith(*ed, 1, 0, openGrid(), &track);
        for (int p = 1; p <= 4; ++p) {
            ASSERT_TRUE(runPasses(1));
            EXPECT_EQ(world.cars[3].laps, p) << "pass " << p;
        }
    }
}

TEST(RaceLoop, NoLapOnTheDefaultTrackAlone) {
    TempDir dir;
    Track grid = uniformTrack(0);
    paintMap(grid.grid, 50, 45, {"#####", "#...#", "#...#"});
    setUpRaceWith(splitEdition, 0, 0, grid, nullptr);
    ASSERT_TRUE(runPasses(400));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(world.cars[k].laps, 0);
        EXPECT_FALSE(world.cars[k].checkpointSeen);
    }
}

// A turn copies the heading into spriteHeading only when it is even (8 included).
TEST(RaceLoop, SpriteHeadingFollowsEvenHeadings) {
    TempDir dir;
    const Track track = trackWith({{50, 50, 1}, {60, 50, 8}, {50, 70, 3}, {60, 70, 6}});
    setUpRaceWith(splitEdition, 2, 0, openGrid(), &track);
    pushKeys({'M'});
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].spriteHeading, 0);
    EXPECT_EQ(world.cars[2].spriteHeading, 8);
    EXPECT_EQ(world.cars[3].spriteHeading, 0);
    EXPECT_EQ(world.cars[4].spriteHeading, 6);
    const std::int16_t steered3 = world.cars[3].heading;
    pushKeys({'M'});
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].spriteHeading, 2);
    EXPECT_EQ(world.cars[3].spriteHeading, steered3 % 2 == 0 ? steered3 : 0);
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(world.cars[1].heading, 3);
    EXPECT_EQ(world.cars[1].spriteHeading, 2);
    EXPECT_EQ(world.cars[2].x, 60) << "heading 8 never moves";
    EXPECT_EQ(world.cars[2].y, 50);
}

TEST(RaceLoop, TraceLine) {
    TempDir dir;
    const Track track = trackWith({{54, 53, 0}, {55, 53, 8}, {56, 53, 5}, {57, 53, 5}}, 0, {40, 66});
    setUpRaceWith(splitEdition, 2, 100, openGrid(), &track);
    ASSERT_TRUE(runPasses(1));
    EXPECT_EQ(fixture::traceLine(),
              "1 54,53,0,0,100,1,0,0,1 55,53,8,0,100,1,0,0,1 56,53,5,0,100,1,0,0,1 57,53,5,0,100,1,0,0,1");

    TempDir dir2;
    Track laps = lapTrack({33, 50});
    setUpRaceWith(splitEdition, 2, -5, openGrid(), &laps);
    ASSERT_TRUE(runPasses(3));
    const std::string line = fixture::traceLine();
    EXPECT_EQ(line.substr(0, line.find(' ', 2)), "3 33,50,2,2,0,1,0,1,1");
}

TEST(RaceLoop, TraceLineShowsNegativeDelays) {
    TempDir dir;
    const Track track = trackWith({{50, 50, 0}, {60, 50, 0}, {50, 70, 0}, {60, 70, 0}}, 0, {50, 20});
    setUpRaceWith(splitEdition, 0, 0, openGrid(), &track);
    ASSERT_TRUE(runPasses(4));
    const std::string line = fixture::traceLine();
    EXPECT_EQ(line.substr(0, 2), "4 ");
    EXPECT_NE(line.find(",-4,1,"), std::string::npos) << line;
}

// The wide edition: only cars 1 and 3 take turns; cars 2 and 4 stay parked outside the grid
// with tick 0 and no laps.
TEST(WideRace, OnlyCarsOneAndThreeTakeTurns) {
    for (int players : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << players << " players");
        TempDir dir;
        Track track = trackWith({{30, 50, 2}, {36, 50, 4}, {60, 50, 6}, {40, 40, 4}}, 0, {45, 50});
        track.checkpoints[1] = {45, 50};
        setUpRaceWith(wideEdition, players, 0, openGrid(), &track);
        for (int p = 1; p <= 200; ++p) {
            ASSERT_TRUE(runPasses(1));
            ASSERT_EQ(world.cars[2].tick, 0) << "pass " << p;
            ASSERT_EQ(world.cars[4].tick, 0) << "pass " << p;
            ASSERT_EQ(world.cars[1].tick, 1) << "pass " << p;
            ASSERT_EQ(world.cars[3].tick, 1) << "pass " << p;
        }
        EXPECT_EQ(world.cars[2].x, 0);
        EXPECT_EQ(world.cars[2].y, 53);
        EXPECT_EQ(world.cars[4].x, 57);
        EXPECT_EQ(world.cars[4].y, 0);
        EXPECT_EQ(world.cars[2].laps, 0);
        EXPECT_EQ(world.cars[4].laps, 0);
        EXPECT_EQ(world.cars[2].spriteHeading, 0);
        EXPECT_EQ(world.cars[4].spriteHeading, 0);
    }
}

// The terrain rule works out a higher delay on mud, sand, grass and water, but the pass drops
// it: on a track of any of them the race runs pass for pass as on road.
TEST(RaceLoop, TerrainNeverChangesADelay) {
    auto race = [](TileCode ground) {
        TempDir dir;
        const Track track = trackWith({{50, 50, 2}, {60, 50, 6}, {50, 70, 0}, {60, 70, 4}}, ground, {55, 60});
        setUpRaceWith(splitEdition, 0, 0, uniformTrack(ground), &track);
        if (ground != 0) {
            EXPECT_GT(terrainDrag(world.track, world.cars[1]), world.cars[1].delay) << "ground " << ground;
        }
        std::vector<std::string> lines;
        for (int i = 0; i < 120 && runPasses(1); ++i) lines.push_back(fixture::traceLine());
        return lines;
    };
    const std::vector<std::string> road = race(0);
    ASSERT_EQ(road.size(), 120u);
    for (TileCode ground : {1, 2, 3, 4}) EXPECT_EQ(race(ground), road) << "ground " << ground;
}

}  // namespace
