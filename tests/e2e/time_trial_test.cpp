// SPDX-License-Identifier: GPL-3.0-or-later
// A time trial: the player cars race alone (the computer's car 1 with no players) and the race
// ends by itself in the pass in which one completes its laps, 3 unless --laps says. Its
// recording says it was a time trial, so it replays as one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

class TimeTrial : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
    }
};

std::string demo(int players, const std::string& more) {
    return "demo 1\nseeds 5 99\nanswer " + std::to_string(players) + "\nanswer n\nanswer ring\nanswer 0\nanswer s\n" +
           more + "keys 20000 27\n";
}

// Car k's fields in a trace line: x,y,heading,spriteHeading,delay,tick,laps,checkpointSeen,nextWaypoint.
std::vector<int> carOf(const std::string& line, int k) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    for (int i = 1; i <= k; ++i) in >> word;
    std::vector<int> fields;
    std::istringstream f(word);
    for (std::string n; std::getline(f, n, ',');) fields.push_back(std::stoi(n));
    return fields;
}

}  // namespace

TEST_F(TimeTrial, ThePlayerCarsRaceAloneUntilOneCompletesItsLaps) {
    struct Case {
        const std::string* program;
        std::vector<std::string> flags;
        int laps;
    };
    // With no players the computer drives car 1 round the ring.
    const Case cases[] = {
        {&duorace, {"--time-trial"}, 3},
        {&duorace, {"--time-trial", "--laps", "1"}, 1},
        {&duorace, {"--time-trial", "--laps=2"}, 2},
        {&duorace, {"--laps", "0", "--time-trial"}, 3},
        {&solorace, {"--time-trial"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.program + " " + c.flags.back());
        writeText("tt.demo", demo(0, ""));
        std::vector<std::string> args{"--headless", "--replay", "tt.demo", "--trace", "tt.trace",
                                      "--record",   "tt.rec",   "--times", "tt.times"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ProgramRun run = runBinary(*c.program, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> trace = linesOf(readText("tt.trace"));
        ASSERT_FALSE(trace.empty());
        // The last pass is the one in which car 1 completed its laps, and no pass before it.
        EXPECT_EQ(carOf(trace.back(), 1)[6], c.laps);
        ASSERT_GT(trace.size(), 1u);
        EXPECT_EQ(carOf(trace[trace.size() - 2], 1)[6], c.laps - 1);
        // The others never move and never count a lap.
        for (const std::string& line : trace)
            for (int k = 2; k <= 4; ++k) {
                const std::vector<int> car = carOf(line, k);
                ASSERT_EQ(car[0], -1000) << line;
                ASSERT_EQ(car[6], 0) << line;
            }
        EXPECT_EQ(linesOf(readText("tt.times")).size(), static_cast<std::size_t>(c.laps));
        // The recording is a time trial of those laps, and replays to the same race.
        const std::string rec = readText("tt.rec");
        EXPECT_NE(rec.find("\nlaps " + std::to_string(c.laps) + "\ntime-trial\n"), std::string::npos) << rec;
        const ProgramRun again = runBinary(*c.program, {"--headless", "--replay", "tt.rec", "--trace", "again.trace"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readText("again.trace"), readText("tt.trace"));
    }
}

TEST_F(TimeTrial, TwoPlayersRaceTheirTwoCarsAndOnlyThem) {
    writeText("tt.demo", demo(2, ""));
    const ProgramRun run =
        runBinary(duorace, {"--headless", "--replay", "tt.demo", "--trace", "tt.trace", "--time-trial", "--laps", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> trace = linesOf(readText("tt.trace"));
    ASSERT_FALSE(trace.empty());
    for (int k = 1; k <= 2; ++k) EXPECT_NE(carOf(trace.back(), k)[0], -1000);
    for (int k = 3; k <= 4; ++k) EXPECT_EQ(carOf(trace.back(), k)[0], -1000);
}

TEST_F(TimeTrial, ADemoSaysTimeTrialOnceAndWithNothingAfterIt) {
    for (const char* bad : {"time-trial\ntime-trial\n", "time-trial 1\n"}) {
        SCOPED_TRACE(bad);
        writeText("bad.demo", demo(0, bad));
        const ProgramRun run = runBinary(duorace, {"--headless", "--replay", "bad.demo"});
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
}
