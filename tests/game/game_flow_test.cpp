// SPDX-License-Identifier: GPL-3.0-or-later
// The game flow: the dialogue and its repeat rules, the default and named placements of both
// editions, the random fill's order of random numbers, the seeds, and the results.
#include "game/game_flow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/track_files.h"
#include "core/world.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/text_screen.h"
#include "platform/window_console.h"
#include "support/fixtures.h"
#include "support/race_fixture.h"

namespace {

using fixture::setUpRaceWith;

// One scripted dialogue and the answers it must leave behind. The expected fields hold the values
// after the dialogue's own rules have been applied: a typed speed of -5 is expected as 0, while a
// track name is expected with its blanks.
struct DialogueCase {
    const char* what;
    const Edition* ed;
    std::vector<std::string> answers;
    std::int16_t players;
    bool arrow;
    std::string track;
    std::int16_t speed;
    // A string of one character, compared with a string built from the stored character.
    std::string weather;
};

// Each case goes through three readings that must agree: the dialogue on the scripted lines, the
// same lines parsed without a console, and the dialogue again on lines rebuilt from the stored
// answers. A new repeat rule therefore has to be made in both readers, or the second comparison
// fails.
TEST(Dialogue, RepeatRulesAndChecks) {
    // The scripts mix three ways of reading. A number takes the first token of a line and drops
    // the rest, so "2 0" gives 2 and the arrow question gets "a", not 0. The arrow and the track
    // take a whole line. The weather takes single keys: in "SWOCxo" the keys S, W, O, C and x are
    // passed over and o is taken, and after "S" its line end is one more key to ignore before "w".
    const DialogueCase cases[] = {
        {"3 and -1 rejected at the player prompt, A, yes and empty at the arrow, speed -5, S and Enter at the weather",
         &splitEdition,
         {"3", "-1", "2", "A", "yes", "", "a", "trk", "-5", "S", "w"},
         2,
         true,
         "trk",
         0,
         "w"},
        {"first answers accepted", &splitEdition, {"0", "n", "", "0", "c"}, 0, false, "", 0, "c"},
        {"the track name kept as typed, upper-case weather letters ignored",
         &splitEdition,
         {"1", "n", " Zakl ", "100", "SWOCxo"},
         1,
         false,
         " Zakl ",
         100,
         "o"},
        {"arrow answers with blanks or in upper case rejected",
         &splitEdition,
         {"1", "a ", " a", "N", "n", "x", "32767", "s"},
         1,
         false,
         "x",
         32767,
         "s"},
        {"a number ends at a blank; the rest of the line is dropped",
         &splitEdition,
         {"2 0", "a", "t", "7 8", "w"},
         2,
         true,
         "t",
         7,
         "w"},
        {"empty lines before a number skipped",
         &splitEdition,
         {"", "  ", "1", "a", "", "", "12", "o"},
         1,
         true,
         "",
         12,
         "o"},
        {"lowest speed", &splitEdition, {"0", "n", "", "-32768", "c"}, 0, false, "", 0, "c"},
        {"a number after 300 blanks, where a line read would be cut at 255",
         &splitEdition,
         {std::string(300, ' ') + "1", "n", "", std::string(300, ' ') + "9", "s"},
         1,
         false,
         "",
         9,
         "s"},
        {"wide: 2 rejected", &wideEdition, {"2", "1", "n", "", "3", "o"}, 1, false, "", 3, "o"},
        {"wide: -1 rejected", &wideEdition, {"-1", "0", "a", "b", "0", "w"}, 0, true, "b", 0, "w"},
    };
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers are global, so each case starts from a reset for its own edition.
        resetForEdition(*c.ed);
        scriptAnswers(c.answers);
        ::testing::internal::CaptureStdout();
        askQuestions();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(answers.playerCount, c.players);
        EXPECT_EQ(answers.showArrow, c.arrow);
        EXPECT_EQ(answers.trackName, c.track);
        EXPECT_EQ(answers.speed, c.speed);
        EXPECT_EQ(std::string(1, answers.weather), c.weather);
        // The same lines read without a console give the same answers, and the answers
        // written as lines and asked again give them once more.
        Answers read;
        std::string error;
        // The raw script is parsed here, rejected lines included, so this reader must skip "3" and
        // "-1" at the player count just as the dialogue does.
        EXPECT_TRUE(answersOfLines(*c.ed, c.answers, read, error)) << error;
        EXPECT_EQ(read, answers);
        // A copy, because the second dialogue writes into the same global the first one filled.
        const Answers asked = answers;
        resetForEdition(*c.ed);
        // The rebuilt lines hold the accepted values and none of the rejected ones: the first case
        // types eleven lines, but only five answers come out of it.
        scriptAnswers(answerLines(asked));
        ::testing::internal::CaptureStdout();
        askQuestions();
        // The output must match the first run's although that run may have had answers rejected.
        // This holds because a rejection prints nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), out);
        EXPECT_EQ(answers, asked);
        // Every prompt once, in order, with no line end after it; a rejected answer is read
        // again without a new prompt.
        EXPECT_EQ(out, "\n" + std::string(c.ed->title) + "\n" + c.ed->playerPrompt + "Zluta sipka (a/n)" +
                           c.ed->loadPrompt + "Speed : " + "Pocasi (s,w,o,c)");
    }
}

// Two failures are told apart. A value that can be read but is not allowed, such as a player count
// of 3, uses up its line and the next one is tried, so the error comes only when the lines run
// out. Text that is no 16-bit whole number fails at once: 32767 is a valid speed, 32768 is not.
TEST(Dialogue, LinesThatCannotAnswerItAreRefused) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* error;
    } cases[] = {
        {"no lines", {}, "the answers end before the set-up dialogue is complete"},
        {"no weather key", {"1", "n", "", "5"}, "the answers end before the set-up dialogue is complete"},
        {"rejected weather keys to the end",
         {"1", "n", "", "5", "xyz"},
         "the answers end before the set-up dialogue is complete"},
        {"rejected player counts to the end", {"3", "-1"}, "the answers end before the set-up dialogue is complete"},
        {"a player count that is no number", {"two"}, "an answer that must be a whole number is not one"},
        {"a speed beyond 32767", {"1", "n", "", "32768", "s"}, "an answer that must be a whole number is not one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answers read;
        std::string error;
        // The failure comes back as false with a text, so a caller can report it itself. What is
        // left in the answers after a failure is not checked.
        EXPECT_FALSE(answersOfLines(splitEdition, c.lines, read, error));
        EXPECT_EQ(error, c.error);
    }
}

// The texts are compared byte for byte because they differ between the editions in small ways: the
// wide load prompt has a blank before its bracket, no comma after "osm" and a blank at its end. Do
// not bring them into line with each other.
TEST(Dialogue, TitlesAndPrompts) {
    EXPECT_EQ(std::string(splitEdition.title).size(), 49u);
    EXPECT_EQ(std::string(wideEdition.title).size(), 49u);
    EXPECT_EQ(std::string(splitEdition.playerPrompt), "Hrac : (0,1,2)");
    EXPECT_EQ(std::string(wideEdition.playerPrompt), "Hrac : (0,1)");
    EXPECT_EQ(std::string(splitEdition.loadPrompt), "load : (  Zadejte trat(e,b,beach,zakl,osm,..)");
    EXPECT_EQ(std::string(wideEdition.loadPrompt), "load : (  Zadejte trat (e,b,beach,zakl,osm..) ");
    // The trailing blank is the 46th character; the length catches its loss, which is hard to see
    // in the literal above.
    EXPECT_EQ(std::string(wideEdition.loadPrompt).size(), 46u);
}

// A complete track: start cell k at (20 + 3k, 30 + k) with heading k + 1, checkpoints and
// waypoints of its own, a count of 7.
Track namedTrack() {
    // The values are chosen so that a mix-up shows. Car 1 starts at (23, 31) with heading 2 and
    // car 4 at (32, 34) with heading 5, and none of these cells is a default one, which have x
    // from 54 to 57 or 0.
    Track t = uniformTrack(1);
    for (int k = 1; k <= 4; ++k)
        t.startCells[k] = {static_cast<std::int16_t>(20 + 3 * k), static_cast<std::int16_t>(30 + k),
                           static_cast<std::int16_t>(k + 1)};
    for (int i = 1; i <= 8; ++i) t.checkpoints[i] = {static_cast<std::int16_t>(60 + i), 70};
    // All fifty waypoints are filled although the count says 7, so a test can see whether those
    // beyond the count are loaded too.
    for (int i = 1; i <= 50; ++i)
        t.waypoints[i] = {static_cast<std::int16_t>(i + 10), static_cast<std::int16_t>(90 - i)};
    t.waypointCount = 7;
    return t;
}

// The arrays count from 0 and the cars from 1: car k is at index k - 1. One delay serves all four
// cars; it is the speed asked for, with a negative one raised to 0.
struct PlacementCase {
    const char* what;
    const Edition* ed;
    int players;
    int speed;
    std::int16_t x[4], y[4], heading[4];
    bool human[4];
    std::int16_t delay;
};

// In the wide edition car 2 is expected at x 0 and car 4 at y 0, each with its other coordinate at
// the usual default. Car 2's heading of 8 is expected as it stands, not reduced to 0.
TEST(SetUp, DefaultPlacement) {
    const PlacementCase cases[] = {
        {"duorace, no player",
         &splitEdition,
         0,
         100,
         {54, 55, 56, 57},
         {53, 53, 53, 53},
         {0, 8, 5, 5},
         {false, false, false, false},
         100},
        {"duorace, one player",
         &splitEdition,
         1,
         3,
         {54, 55, 56, 57},
         {53, 53, 53, 53},
         {0, 8, 5, 5},
         {true, false, false, false},
         3},
        {"duorace, two players, speed -5",
         &splitEdition,
         2,
         -5,
         {54, 55, 56, 57},
         {53, 53, 53, 53},
         {0, 8, 5, 5},
         {true, true, false, false},
         0},
        {"solorace, no player",
         &wideEdition,
         0,
         100,
         {54, 0, 56, 57},
         {53, 53, 53, 0},
         {0, 8, 5, 5},
         {false, false, false, false},
         100},
        {"solorace, one player",
         &wideEdition,
         1,
         9,
         {54, 0, 56, 57},
         {53, 53, 53, 0},
         {0, 8, 5, 5},
         {true, false, false, false},
         9},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A complete track as the default file: only its grid counts.
        setUpRaceWith(*c.ed, c.players, c.speed, namedTrack(), nullptr);
        // The random fill leaves only 3 and 10 in the grid, so a 1 here proves that the default
        // file was read over it.
        EXPECT_EQ(world.track.grid[40][40], 1);
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(::testing::Message() << "car " << k);
            const Car& car = world.cars[k];
            EXPECT_EQ(car.x, c.x[k - 1]);
            EXPECT_EQ(car.y, c.y[k - 1]);
            EXPECT_EQ(car.heading, c.heading[k - 1]);
            EXPECT_EQ(car.human, c.human[k - 1]);
            EXPECT_EQ(car.delay, c.delay);
            EXPECT_EQ(car.tick, 0);
            EXPECT_EQ(car.nextWaypoint, 1);
            EXPECT_EQ(car.laps, 0);
            EXPECT_FALSE(car.checkpointSeen);
            EXPECT_EQ(car.spriteHeading, 0);
            EXPECT_EQ(car.prevX, 0);
            EXPECT_EQ(car.prevY, 0);
            EXPECT_FALSE(pictures.backdrops[k].bytes.empty());
        }
        // Only the grid of the default track is read.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(world.track.startCells[i].x | world.track.startCells[i].y, 0);
        // x | y is zero only when both are zero, so one check covers the pair. Had the file's
        // first checkpoint (61, 70) been loaded, the result would be 127.
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(world.track.checkpoints[i].x | world.track.checkpoints[i].y, 0);
        EXPECT_EQ(world.track.waypointCount, 0);
    }
}

// In the split edition all four cars move to the track's start cells, with or without players. In
// the wide one only cars 1 and 3 do: car 1 goes to (23, 31), while car 2 stays at (0, 53) with
// heading 8.
TEST(SetUp, NamedTrackPlacesTheRacingCars) {
    struct Case {
        const Edition* ed;
        int players;
        bool fromStart[4];
        std::int16_t defaultX[4], defaultY[4], defaultHeading[4];
    };
    const Case cases[] = {
        {&splitEdition, 2, {true, true, true, true}, {54, 55, 56, 57}, {53, 53, 53, 53}, {0, 8, 5, 5}},
        {&splitEdition, 0, {true, true, true, true}, {54, 55, 56, 57}, {53, 53, 53, 53}, {0, 8, 5, 5}},
        {&wideEdition, 1, {true, false, true, false}, {54, 0, 56, 57}, {53, 53, 53, 0}, {0, 8, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ed->programName << ", " << c.players << " players");
        TempDir dir;
        const Track t = namedTrack();
        // The default grid is all 0 and the named one all 1, so the grid check at the end tells
        // which file was read last.
        setUpRaceWith(*c.ed, c.players, 4, uniformTrack(0), &t);
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(::testing::Message() << "car " << k);
            const Car& car = world.cars[k];
            if (c.fromStart[k - 1]) {
                EXPECT_EQ(car.x, t.startCells[k].x);
                EXPECT_EQ(car.y, t.startCells[k].y);
                EXPECT_EQ(car.heading, t.startCells[k].heading);
            } else {
                EXPECT_EQ(car.x, c.defaultX[k - 1]);
                EXPECT_EQ(car.y, c.defaultY[k - 1]);
                EXPECT_EQ(car.heading, c.defaultHeading[k - 1]);
            }
            EXPECT_EQ(car.delay, 4);
            EXPECT_EQ(car.tick, 0);
            EXPECT_EQ(car.nextWaypoint, 1);
            EXPECT_EQ(car.human, c.players >= k);
        }
        // The track is loaded whole in both editions, including the start cells of cars that are
        // not placed on them.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(world.track.startCells[i].heading, i + 1);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(world.track.checkpoints[i].x, 60 + i);
        for (int i = 1; i <= 50; ++i) EXPECT_EQ(world.track.waypoints[i].y, 90 - i);
        EXPECT_EQ(world.track.waypointCount, 7);
        EXPECT_EQ(world.track.grid[40][40], 1);
    }
}

// A name without a file: the default grid, placement and random waypoints, and one line on
// stderr naming the file, its control bytes escaped (a NUL names no file).
TEST(SetUp, MissingNamedTrackKeepsTheDefaults) {
    struct Case {
        std::string name;
        const char* message;
    };
    // The second name needs its explicit length, since a plain literal would end at the NUL. In
    // the messages only the control bytes are escaped; printable characters between them stay as
    // they are.
    const Case cases[] = {
        {"nothing", "duorace: nothing.ort: not found; racing on the default track\n"},
        {std::string("zak\0l", 5), "duorace: zak\\x00l.ort: not found; racing on the default track\n"},
        {"\x1b]0;owned\x07\x1b[2J",
         "duorace: \\x1b]0;owned\\x07\\x1b[2J.ort: not found; racing on the default track\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        // The default file carries a start cell and a waypoint count of its own, so the checks
        // below would notice if anything but its grid were used.
        Track grid = uniformTrack(2);
        grid.startCells[1] = {30, 30, 4};
        grid.waypointCount = 9;
        writeTrack("zakl.ort", grid);
        ::testing::internal::CaptureStderr();
        fixture::setUpRaceAnswering(splitEdition, {"1", "n", c.name, "5", "o"});
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(world.cars[1].x, 54);
        EXPECT_EQ(world.cars[1].heading, 0);
        EXPECT_EQ(world.track.startCells[1].x, 0);
        EXPECT_EQ(world.track.waypointCount, 0);
        EXPECT_EQ(world.track.grid[50][50], 2);
        // randomBelow(60) gives 0 to 59, so with 15 added each coordinate lies between 15 and 74.
        for (int i = 1; i <= 50; ++i) {
            EXPECT_GE(world.track.waypoints[i].x, 15);
            EXPECT_LE(world.track.waypoints[i].x, 74);
            EXPECT_GE(world.track.waypoints[i].y, 15);
            EXPECT_LE(world.track.waypoints[i].y, 74);
        }
    }
}

// "zakl" as the track name: the default file is read for its grid, then again whole.
TEST(SetUp, DefaultTrackNamedIsReadWhole) {
    TempDir dir;
    const Track t = namedTrack();
    writeTrack("zakl.ort", t);
    fixture::setUpRaceAnswering(splitEdition, {"2", "n", "zakl", "5", "o"});
    // With the grid-only read car 1 would stand at (54, 53); here it must stand at (23, 31).
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(world.cars[k].x, t.startCells[k].x);
        EXPECT_EQ(world.cars[k].y, t.startCells[k].y);
    }
    EXPECT_EQ(world.track.waypointCount, 7);
}

// The random fill: mud everywhere, then 9,801 draws of randomBelow(5), column by column, a tree
// where the draw is 3, then fifty waypoints, x drawn before y, each randomBelow(60) + 15.
TEST(RandomFill, DrawOrder) {
    for (std::uint32_t seed : {0u, 1u, 2024u, 0xDEADBEEFu}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        fixture::roadWorld();
        // A cell with another value beforehand: the fill must overwrite it like the rest, leaving
        // 3 or 10.
        world.track.grid[5][5] = 0;
        randSeed = seed;
        randomFill(world.track);
        // A second generator runs beside the real one from the same seed. Each call of
        // expectedRandom moves s on by one draw, so the calls below must come in exactly the order
        // of the fill's own draws.
        std::uint32_t s = seed;
        int trees = 0;
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                const bool tree = fixture::expectedRandom(s, 5) == 3;
                trees += tree;
                // An assertion that stops at the first wrong cell: one draw too many or too few
                // shifts all later ones, and thousands of failures would follow.
                ASSERT_EQ(world.track.grid[x][y], tree ? 10 : 3) << "cell " << x << "," << y;
            }
        // One draw in five gives a tree, about 1960 of 9801 cells. The bounds guard against a
        // generator that is wrong in the same way on both sides.
        EXPECT_GT(trees, 1500);
        EXPECT_LT(trees, 2500);
        for (int i = 1; i <= 50; ++i) {
            // x and y are drawn in separate statements because C++ does not fix the order in which
            // function arguments are evaluated.
            const int x = fixture::expectedRandom(s, 60) + 15;
            const int y = fixture::expectedRandom(s, 60) + 15;
            EXPECT_EQ(world.track.waypoints[i].x, x) << "waypoint " << i;
            EXPECT_EQ(world.track.waypoints[i].y, y) << "waypoint " << i;
        }
        // Equal seeds mean that the fill made exactly 9801 + 100 draws and none besides.
        EXPECT_EQ(randSeed, s);
    }
}

// The set-up fills from the first seed and reseeds at its end: the race starts from the second
// seed with nothing drawn after it.
TEST(SetUp, SeedsTheRandomFillThenTheRace) {
    TempDir dir;
    setUpRaceWith(splitEdition, 1, 0, uniformTrack(0), nullptr);
    std::uint32_t s = 1234u;
    // The grid's draws are made and thrown away, since the default track has replaced those cells.
    // They still have to be counted for the waypoints to come out right.
    for (int i = 0; i < gridSize * gridSize; ++i) fixture::expectedRandom(s, 5);
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(world.track.waypoints[i].x, fixture::expectedRandom(s, 60) + 15);
        EXPECT_EQ(world.track.waypoints[i].y, fixture::expectedRandom(s, 60) + 15);
    }
    EXPECT_EQ(randSeed, 5678u);
}

// The labels go by car number and not by who drives: with no players, cars 1 and 2 are still named
// as the first and second player. The laps are printed as signed numbers without padding.
TEST(Results, FourLinesWithTheLapsOfEveryCar) {
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        SCOPED_TRACE(ed->programName);
        TempDir dir;
        setUpRaceWith(*ed, 0, 0, uniformTrack(0), nullptr);
        world.cars[1].laps = 3;
        world.cars[2].laps = -2;
        world.cars[3].laps = 0;
        world.cars[4].laps = 32767;
        ::testing::internal::CaptureStdout();
        printResults();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  " Prvni hrac : 3\n Druhy hrac : -2\n Pocitac    : 0\n Pocitac    : 32767\n");
    }
}

}  // namespace

// The text screen has 80 columns: a help or keys line longer than that is cut off where the
// player reads it. Every question of both editions fits, with the tracks of a folder whose
// names are long (the list of them is shortened, never the line).
TEST(DialogueHelp, EveryLineTheTextScreenShowsFitsItsColumns) {
    TempDir dir;
    for (const char* name : {"zakl", "a-track-whose-name-is-longer-than-the-room-the-help-has-for-all", "riverside",
                             "the-forest-shortcut", "sand-rally"})
        writeTrack(std::string(name) + ".ort", uniformTrack(0));
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        // windowQuestion is given no edition, so the reset has to select it first.
        resetForEdition(*ed);
        for (const Question q :
             {Question::PlayerCount, Question::Arrow, Question::Track, Question::Speed, Question::Weather}) {
            SCOPED_TRACE(ed->title);
            const WindowQuestion w = windowQuestion(q);
            // An empty help text would pass the width check below without showing anything. The
            // keys line has no such check and may be empty.
            EXPECT_FALSE(w.help.empty());
            EXPECT_LE(w.help.size(), static_cast<std::size_t>(textColumns)) << w.help;
            EXPECT_LE(w.keysLine.size(), static_cast<std::size_t>(textColumns)) << w.keysLine;
        }
        // The laps help is not among the questions above, so it is measured on its own, in both
        // its forms.
        for (const bool trial : {false, true})
            EXPECT_LE(lapsHelp(trial).size(), static_cast<std::size_t>(textColumns)) << lapsHelp(trial);
    }
}
