// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost on the screen: --ghost DEMO drives car 1 of that demo along, drawn over the views
// (and so in a screenshot) as a ring of black and white dots where its car was in that pass,
// while the race's trace stays as it was without it. A time trial with a record races against
// the record's ghost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_file.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

class GhostRace : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> env;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
        env = {"XDG_DATA_HOME=" + dir.path() + "/data"};
    }
};

std::string demo(int players, int speed, int escPass, const std::string& more = "") {
    return "demo 1\nseeds 5 99\nanswer " + std::to_string(players) + "\nanswer n\nanswer ring\nanswer " +
           std::to_string(speed) + "\nanswer s\n" + more + "keys " + std::to_string(escPass) + " 27\n";
}

struct Xy {
    int x, y;
};

// Car k's cell in trace line `pass`.
Xy cellOf(const std::string& trace, int pass, int k) {
    const std::string line = linesOf(trace).at(static_cast<std::size_t>(pass - 1));
    std::size_t at = line.find(' ');
    for (int i = 1; i < k; ++i) at = line.find(' ', at + 1);
    Xy c{};
    std::sscanf(line.c_str() + at + 1, "%d,%d", &c.x, &c.y);
    return c;
}

std::vector<std::uint8_t> picture(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    EXPECT_TRUE(readPng(path, w, h, pixels, error)) << error;
    EXPECT_EQ(w, 640);
    return pixels;
}

}  // namespace

TEST_F(GhostRace, TheGhostIsDrawnWhereItsCarWasAndChangesNoTraceLine) {
    // The ghost's race: the computer drives car 1 round the ring, at Speed 0 a cell a pass.
    writeText("ghost.demo", demo(0, 0, 3000));
    ASSERT_EQ(runBinary(duorace, {"--headless", "--replay", "ghost.demo", "--trace", "ghost.trace"}).exitCode, 0);
    const std::string ghostTrace = readText("ghost.trace");
    // This race: one player at Speed 3, a few passes in which the ghost is still near.
    for (const int last : {1, 2, 4}) {
        SCOPED_TRACE(last);
        writeText("race.demo", demo(1, 3, last));
        const std::vector<std::string> base{"--headless", "--replay",     "race.demo", "--trace",
                                            "a.trace",    "--screenshot", "a.png"};
        ASSERT_EQ(runBinary(duorace, base, "", 20, env).exitCode, 0);
        std::vector<std::string> withGhost = base;
        withGhost.insert(withGhost.end(), {"--ghost", "ghost.demo"});
        withGhost[4] = "b.trace";
        withGhost[6] = "b.png";
        const ProgramRun run = runBinary(duorace, withGhost, "", 20, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readText("b.trace"), readText("a.trace"));
        const std::vector<std::uint8_t> plain = picture("a.png");
        const std::vector<std::uint8_t> ghosted = picture("b.png");
        ASSERT_EQ(plain.size(), ghosted.size());
        // Where the ghost should be in the left view, which follows car 1 (anchor column 4,
        // three rows above it, a car centred 20 pixels into its cell).
        const Xy g = cellOf(ghostTrace, last, 1);
        const Xy me = cellOf(readText("a.trace"), last, 1);
        const int cx = (g.x - me.x + 4) * 40 + 20;
        const int cy = (g.y - me.y + 3) * 40 + 20;
        ASSERT_TRUE(cx >= 15 && cx + 15 < 320 && cy >= 15 && cy + 15 < 240) << cx << "," << cy;
        int differ = 0, outside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
                if (plain[i] == ghosted[i]) continue;
                ++differ;
                // A ring 31 pixels square and three wide round the car's centre.
                const bool onRing = std::abs(x - cx) <= 15 && std::abs(y - cy) <= 15 &&
                                    (std::abs(x - cx) >= 13 || std::abs(y - cy) >= 13);
                if (!onRing) ++outside;
                EXPECT_EQ(ghosted[i], (x + y) % 2 == 0 ? 15 : 0) << x << "," << y;
            }
        EXPECT_GT(differ, 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(GhostRace, ATimeTrialRacesAgainstItsRecordsGhost) {
    writeText("tt.demo", demo(0, 2, 50000, "laps 1\ntime-trial\n"));
    const std::vector<std::string> args{"--headless", "--replay",     "tt.demo", "--trace",
                                        "t.trace",    "--screenshot", "t.png"};
    // No record yet: no ghost. Then the record of that race: its own ghost rides with it, on
    // its cell at the end, which hides nothing of the trace.
    ASSERT_EQ(runBinary(duorace, args, "", 60, env).exitCode, 0);
    const std::string trace = readText("t.trace");
    const std::vector<std::uint8_t> alone = picture("t.png");
    const ProgramRun again = runBinary(duorace, args, "", 60, env);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(readText("t.trace"), trace);
    EXPECT_NE(picture("t.png"), alone);
    // --no-records: no record, so no ghost either.
    std::vector<std::string> without = args;
    without.push_back("--no-records");
    ASSERT_EQ(runBinary(duorace, without, "", 60, env).exitCode, 0);
    EXPECT_EQ(picture("t.png"), alone);
}

TEST_F(GhostRace, AGhostDemoThatCannotBeReadEndsTheProgramBeforeTheDialogue) {
    writeText("race.demo", demo(1, 3, 10));
    writeText("bad.demo", "demo 1\nnonsense\n");
    for (const char* ghostDemo : {"bad.demo", "missing.demo"}) {
        SCOPED_TRACE(ghostDemo);
        const ProgramRun run = runBinary(duorace, {"--headless", "--replay", "race.demo", "--ghost", ghostDemo});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
    }
}
