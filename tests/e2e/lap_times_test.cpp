// SPDX-License-Identifier: GPL-3.0-or-later
// Lap times: --times writes one line a lap, CAR LAP PASS MS, and every MS is the race time at
// the end of that pass (1 ms a pass, 6 ms a car turn). The test counts the passes and turns
// from the trace itself, so a time that drifts from what the race did shows here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

class LapTimes : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
    }
};

struct CarState {
    int x, y, heading, sprite, delay, tick, laps, seen, waypoint;
};

std::vector<CarState> carsOf(const std::string& line) {
    std::istringstream in(line);
    long pass = 0;
    in >> pass;
    std::vector<CarState> cars;
    std::string field;
    while (in >> field) {
        CarState c{};
        char comma = 0;
        std::istringstream f(field);
        f >> c.x >> comma >> c.y >> comma >> c.heading >> comma >> c.sprite >> comma >> c.delay >> comma >> c.tick >>
            comma >> c.laps >> comma >> c.seen >> comma >> c.waypoint;
        cars.push_back(c);
    }
    return cars;
}

// The lap lines the trace shows. A car took a turn in a pass when its tick after it is 1 and was
// not 0 before it (a car that waits counts up from 0; one that turns starts again at 1); in the
// first pass only a car whose first delay (the speed) is 0 or less turns.
std::string lapLinesOfTrace(const std::string& trace, int speed) {
    std::string out;
    std::vector<CarState> before(4, CarState{0, 0, 0, 0, speed < 0 ? 0 : speed, 0, 0, 0, 0});
    long turns = 0;
    long pass = 0;
    for (const std::string& line : linesOf(trace)) {
        ++pass;
        const std::vector<CarState> after = carsOf(line);
        for (int k = 0; k < 4; ++k) {
            const bool turned = after[k].tick == 1 && (pass == 1 ? before[k].delay <= 0 : before[k].tick != 0);
            if (turned) ++turns;
        }
        for (int k = 0; k < 4; ++k)
            if (after[k].laps != before[k].laps)
                out += std::to_string(k + 1) + " " + std::to_string(after[k].laps) + " " + std::to_string(pass) + " " +
                       std::to_string(pass + 6 * turns) + "\n";
        before = after;
    }
    return out;
}

}  // namespace

TEST_F(LapTimes, EveryLapIsTheRaceTimeOfItsPassCountedFromTheTrace) {
    struct Case {
        const std::string* program;
        int players;
        int speed;
        int escPass;
        std::string keys;
    };
    const Case cases[] = {
        {&duorace, 0, 0, 3000, ""},  {&duorace, 0, 7, 4000, ""},  {&duorace, 1, 2, 3000, "keys 5 77\nkeys 40 75\n"},
        {&duorace, 0, -3, 2500, ""}, {&solorace, 0, 0, 3000, ""}, {&solorace, 1, 3, 3000, "keys 9 77\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.program + " players " + std::to_string(c.players) + " speed " + std::to_string(c.speed));
        writeText("race.demo", "demo 1\nseeds 5 99\nanswer " + std::to_string(c.players) + "\nanswer n\nanswer ring\n" +
                                   "answer " + std::to_string(c.speed) + "\nanswer s\n" + c.keys + "keys " +
                                   std::to_string(c.escPass) + " 27\n");
        const ProgramRun run = runBinary(
            *c.program, {"--headless", "--replay", "race.demo", "--trace", "race.trace", "--times", "race.times"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string times = readText("race.times");
        EXPECT_EQ(times, lapLinesOfTrace(readText("race.trace"), c.speed));
        // Computer cars lap the ring in every case, so the table tests laps, not nothing.
        EXPECT_GE(linesOf(times).size(), 2u);
    }
}

TEST_F(LapTimes, TheTimesChangeNothingElseAndNeverReachStandardOutput) {
    writeText("race.demo", "demo 1\nseeds 5 99\nanswer 0\nanswer n\nanswer ring\nanswer 0\nanswer s\nkeys 2000 27\n");
    const std::vector<std::string> base{"--headless", "--replay",     "race.demo", "--trace",
                                        "a.trace",    "--screenshot", "a.png"};
    const ProgramRun plain = runBinary(duorace, base);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string trace = readText("a.trace");
    const std::string png = readText("a.png");
    std::vector<std::string> withTimes = base;
    withTimes.insert(withTimes.end(), {"--times", "a.times"});
    const ProgramRun timed = runBinary(duorace, withTimes);
    ASSERT_EQ(timed.exitCode, 0) << timed.err;
    EXPECT_EQ(timed.out, plain.out);
    EXPECT_EQ(timed.err, "");
    EXPECT_EQ(readText("a.trace"), trace);
    EXPECT_EQ(readText("a.png"), png);
    EXPECT_FALSE(readText("a.times").empty());
}

TEST_F(LapTimes, TheTimesFileKeepsTheSafeOutputRules) {
    writeText("race.demo", "demo 1\nseeds 5 99\nanswer 0\nanswer n\nanswer ring\nanswer 0\nanswer s\nkeys 200 27\n");
    struct Case {
        const char* what;
        std::vector<std::string> more;
    };
    const Case cases[] = {
        {"the demo read", {"--times", "race.demo"}},
        {"another output", {"--times", "x.trace", "--trace", "x.trace"}},
        {"a missing folder", {"--times", "no/such/folder/x.times"}},
        {"a folder", {"--times", "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--headless", "--replay", "race.demo"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ProgramRun run = runBinary(duorace, args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "") << "refused before the dialogue";
    }
    EXPECT_NE(readText("race.demo").find("keys 200 27"), std::string::npos);
}
