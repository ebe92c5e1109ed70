// SPDX-License-Identifier: GPL-3.0-or-later
// A race that ends by itself: --laps N (or a demo's "laps" line) ends it in the pass in which a
// car completes N laps, a recording keeps N, and a demo without the line races until its Esc
// as it always did. And a demo's track name is opened as written, in its own case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

class RaceEnd : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
    }
};

const std::string answers = "answer 0\nanswer n\nanswer ring\nanswer 0\nanswer s\n";

std::string demo(const std::string& answerLines, const std::string& more, int escPass) {
    return "demo 1\nseeds 77 4242\n" + answerLines + more + "keys " + std::to_string(escPass) + " 27\n";
}

// The pass of the first trace line in which some car has `laps` laps; 0 when none has.
long firstPassWithLaps(const std::string& trace, int laps) {
    for (const std::string& line : linesOf(trace)) {
        std::size_t at = line.find(' ');
        for (int car = 0; car < 4; ++car) {
            // x,y,heading,spriteHeading,delay,tick,laps,...
            std::size_t field = at + 1;
            for (int f = 0; f < 6; ++f) field = line.find(',', field) + 1;
            if (std::stoi(line.substr(field)) >= laps) return std::stol(line);
            at = line.find(' ', at + 1);
        }
    }
    return 0;
}

}  // namespace

TEST_F(RaceEnd, TheLapsEndTheRaceInThePassACarCompletesThem) {
    // Raced to its Esc, the computer cars lap the ring more than twice.
    writeText("long.demo", demo(answers, "", 3000));
    const ProgramRun untilEsc = runBinary(duorace, {"--headless", "--replay", "long.demo", "--trace", "long.trace"});
    ASSERT_EQ(untilEsc.exitCode, 0) << untilEsc.err;
    const std::string longTrace = readText("long.trace");
    EXPECT_EQ(linesOf(longTrace).size(), 3000u);
    const long secondLap = firstPassWithLaps(longTrace, 2);
    ASSERT_GT(secondLap, 0);
    const std::string upToSecondLap =
        longTrace.substr(0, longTrace.find('\n', longTrace.find("\n" + std::to_string(secondLap) + " ") + 1) + 1);

    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    writeText("laps.demo", demo(answers, "laps 2\n", 3000));
    writeText("flag.demo", demo(answers, "", 3000));
    const Case cases[] = {
        {"a demo's laps line", {"--replay", "laps.demo"}},
        {"--laps over a demo without the line", {"--laps", "2", "--replay", "flag.demo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--headless", "--trace", "laps.trace", "--record", "laps.rec"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runBinary(duorace, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readText("laps.trace"), upToSecondLap);
        // The results on standard output are the original's four lines.
        EXPECT_NE(run.out.find(" Prvni hrac : "), std::string::npos);
        EXPECT_EQ(run.out.find("place"), std::string::npos) << run.out;
        // The recording keeps the laps, and replays to the same race.
        EXPECT_NE(readText("laps.rec").find("\nlaps 2\n"), std::string::npos) << readText("laps.rec");
        const ProgramRun again = runBinary(duorace, {"--headless", "--replay", "laps.rec", "--trace", "again.trace"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readText("again.trace"), upToSecondLap);
    }
}

TEST_F(RaceEnd, AnOldDemoRacesUntilItsEscAndLapsIsRefusedWhenNoNumber) {
    writeText("old.demo", demo(answers, "", 1500));
    const ProgramRun old = runBinary(duorace, {"--headless", "--replay", "old.demo", "--trace", "old.trace"});
    ASSERT_EQ(old.exitCode, 0) << old.err;
    EXPECT_EQ(linesOf(readText("old.trace")).size(), 1500u);
    for (const char* bad : {"x", "-1", "", "1 2", "40000"}) {
        SCOPED_TRACE(bad);
        const ProgramRun run = runBinary(duorace, {"--laps", bad, "--headless", "--replay", "old.demo"});
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
    writeText("twice.demo", demo(answers, "laps 1\nlaps 2\n", 100));
    EXPECT_EQ(runBinary(duorace, {"--headless", "--replay", "twice.demo"}).exitCode, 2);
}

// Only a name typed on the window's text screen is matched to a file in another case: a demo
// answering `Ring` races on the plain grid from the default places, as it always did, while
// `ring` races on the ring.
TEST_F(RaceEnd, ADemoAnsweringANameInAnotherCaseRacesAsBefore) {
    const auto traceOf = [](const std::string& track) {
        writeText("case.demo", demo("answer 0\nanswer n\nanswer " + track + "\nanswer 0\nanswer s\n", "", 400));
        const ProgramRun run = runBinary(duorace, {"--headless", "--replay", "case.demo", "--trace", "case.trace"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readText("case.trace");
    };
    const std::string plain = traceOf("");
    const std::string ring = traceOf("ring");
    EXPECT_NE(plain, ring);
    EXPECT_EQ(traceOf("Ring"), plain);
    EXPECT_EQ(traceOf("RING"), plain);
}
