// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost's cells, pass by pass, are its car's cells in the trace of its own race: worked
// out by the child run's replay and compared here with a trace the test makes itself.
#include "game/ghost.h"

#include <gtest/gtest.h>

#include <string>

#include "editions/split.h"
#include "game/game_flow.h"
#include "platform/self_replay.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

TEST(Ghost, ItsCellsPassByPassAreItsCarsCellsInItsRacesTrace) {
    TempDir dir;
    writeGameData();
    writeRingTrack("ring.ort");
    resetProgram(splitEdition);
    useSelfProgram(DUORACE_BINARY);
    const std::string demo = "demo 1\nseeds 8 21\nanswer 0\nanswer n\nanswer ring\nanswer 4\nanswer s\nkeys 1500 27\n";
    writeText("race.demo", demo);
    ASSERT_EQ(runBinary(duorace, {"--headless", "--replay", "race.demo", "--trace", "race.trace"}).exitCode, 0);
    const std::vector<std::string> lines = linesOf(readText("race.trace"));
    ASSERT_EQ(lines.size(), 1500u);
    for (const int car : {1, 3}) {
        SCOPED_TRACE(car);
        std::string why;
        ASSERT_TRUE(loadGhost(demo, car, why)) << why;
        ASSERT_EQ(ghost.cells.size(), lines.size());
        int moves = 0;
        for (std::size_t p = 0; p < lines.size(); ++p) {
            std::size_t at = lines[p].find(' ');
            for (int k = 1; k < car; ++k) at = lines[p].find(' ', at + 1);
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(lines[p].c_str() + at + 1, "%d,%d", &x, &y), 2);
            const GhostCell g = ghostCellAt(static_cast<std::int64_t>(p) + 1);
            ASSERT_EQ(g.x, x) << "pass " << p + 1;
            ASSERT_EQ(g.y, y) << "pass " << p + 1;
            if (p > 0 && (ghost.cells[p].x != ghost.cells[p - 1].x || ghost.cells[p].y != ghost.cells[p - 1].y))
                ++moves;
        }
        EXPECT_GT(moves, 100) << "the ghost drives";
        // Before its first pass it stands on its first cell; after its race ended, on its last.
        EXPECT_EQ(ghostCellAt(0).x, ghost.cells.front().x);
        EXPECT_EQ(ghostCellAt(99999).y, ghost.cells.back().y);
    }
    std::string why;
    EXPECT_FALSE(loadGhost("demo 1\nseeds 1 2\n", 1, why));
    useSelfProgram("");
    resetGhost();
}

// A record's ghost, or the last race's (G), drives in its own race alone: the next race, on
// other answers maybe, has none unless its own set-up finds one. --ghost drives in every race.
TEST(Ghost, OnlyTheProgramsOwnGhostDrivesInTheNextRace) {
    TempDir dir;
    writeGameData();
    writeRingTrack("ring.ort");
    resetProgram(splitEdition);
    useSelfProgram(DUORACE_BINARY);
    const std::string demo = "demo 1\nseeds 8 21\nanswer 0\nanswer n\nanswer ring\nanswer 4\nanswer s\nkeys 50 27\n";
    std::string why;
    ASSERT_TRUE(loadGhost(demo, 1, why)) << why;
    ghostPass(30);
    resetForNextRun();
    EXPECT_FALSE(ghostDrives());
    ASSERT_TRUE(loadGhost(demo, 1, why)) << why;
    ghost.forEveryRace = true;
    ghostPass(30);
    resetForNextRun();
    EXPECT_TRUE(ghostDrives());
    EXPECT_EQ(ghost.pass, 0);
    useSelfProgram("");
    resetGhost();
}
