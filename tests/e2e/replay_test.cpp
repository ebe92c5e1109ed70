// SPDX-License-Identifier: GPL-3.0-or-later
// Whole races of the real programs, headless: a recording replays to the same trace, a race of
// computer cars on a ring repeats exactly and counts laps, and the screenshot has the screen's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/png_file.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

// Runs the real programs on scripted races and checks what they leave behind. Each test writes
// race.demo, holding the seeds, the answers and the keys by pass, starts a program headless on it
// and then compares exit code, printed results, trace, recording or picture. The fixture puts the
// game data and the ring track in place first, since the scripts and options use bare file names.
// Key 27 listed last ends the race in its own pass, which is still traced, so a counted trace has
// as many lines as that pass number.
class RaceTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
    }
};

// Index 0 is unused so that car k is car[k]; cars whose line was not found keep 0.
struct Laps {
    int car[5] = {};
};

// The laps of the four result lines.
Laps resultLaps(const std::string& out) {
    Laps laps;
    // The last two labels are the same, so their lines are told apart only by order: each search
    // starts where the previous label ended.
    const char* labels[4] = {" Prvni hrac : ", " Druhy hrac : ", " Pocitac    : ", " Pocitac    : "};
    std::size_t at = 0;
    for (int k = 1; k <= 4; ++k) {
        at = out.find(labels[k - 1], at);
        EXPECT_NE(at, std::string::npos) << out;
        if (at == std::string::npos) return laps;
        // Every label is 14 characters long, padding included, so this lands on the number; stoi
        // skips leading spaces and stops after the digits.
        at += 14;
        laps.car[k] = std::stoi(out.substr(at));
    }
    return laps;
}

// The fields x,y,heading,spriteHeading,delay,tick,laps,checkpointSeen,nextWaypoint of car k
// in a trace line.
std::vector<int> carFields(const std::string& line, int k) {
    // One field comes before the cars, so car k follows the k-th space: k = 3 takes two more
    // searches after this one.
    std::size_t at = line.find(' ');
    for (int i = 1; i < k && at != std::string::npos; ++i) at = line.find(' ', at + 1);
    // -99999 marks fields that could not be read, so a short line or a missing car fails the
    // comparisons instead of passing as 0.
    std::vector<int> f(9, -99999);
    if (at == std::string::npos) return f;
    std::sscanf(line.c_str() + at + 1, "%d,%d,%d,%d,%d,%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
                &f[7], &f[8]);
    return f;
}

int traceLaps(const std::string& line, int k) { return carFields(line, k)[6]; }

// Width and height from a PNG's header chunk.
void pngSize(const std::string& name, int& width, int& height) {
    const std::vector<std::uint8_t> b = readFile(name);
    // A failed ASSERT leaves only this function, not the calling test, so the -1 set first makes
    // the caller's size checks fail as well.
    width = height = -1;
    // 24 bytes cover the signature, 8, the chunk's length and type, 4 each, and the width and
    // height, 4 each.
    ASSERT_GE(b.size(), 24u);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i) ASSERT_EQ(b[static_cast<std::size_t>(i)], signature[i]);
    ASSERT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    // Big-endian: the bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
}

}  // namespace

TEST_F(RaceTest, ComputerCarsLapTheRingAndTheRaceRepeatsExactly) {
    // No players, speed 0: every car is the driver's and soon takes a turn in every pass.
    writeText("race.demo",
              "demo 1\nseeds 77 4242\nanswer 0\nanswer n\nanswer ring\nanswer 0\nanswer s\nkeys 3000 27\n");
    // Only the trace name differs between the two runs, so a difference in output or trace means
    // the race depends on something outside the script.
    const ProgramRun first = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "first.trace"});
    const ProgramRun second = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "second.trace"});
    ASSERT_FALSE(first.timedOut);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.out, second.out);
    const std::string trace = readText("first.trace");
    EXPECT_EQ(trace, readText("second.trace"));

    const auto lines = linesOf(trace);
    ASSERT_EQ(lines.size(), 3000u);
    // In the first pass every car still stands on its start cell or has moved one cell on.
    const int startX[5] = {0, 30, 30, 27, 27};
    const int startY[5] = {0, 20, 21, 20, 21};
    for (int k = 1; k <= 4; ++k) {
        const auto f = carFields(lines[0], k);
        EXPECT_LE(std::abs(f[0] - startX[k]), 1) << lines[0];
        EXPECT_LE(std::abs(f[1] - startY[k]), 1) << lines[0];
    }
    const Laps laps = resultLaps(first.out);
    for (int k = 3; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(laps.car[k], 0);
        EXPECT_EQ(traceLaps(lines.back(), k), laps.car[k]);
    }
    // Cars 1 and 2 need not finish a lap here; their counts must only agree between the last
    // traced pass and the printed results.
    EXPECT_EQ(traceLaps(lines.back(), 1), laps.car[1]);
    EXPECT_EQ(traceLaps(lines.back(), 2), laps.car[2]);
}

TEST_F(RaceTest, SoloraceRingRaceCountsOnlyCarsOneAndThree) {
    writeText("race.demo", "demo 1\nseeds 9 10\nanswer 0\nanswer a\nanswer ring\nanswer 0\nanswer w\nkeys 3000 27\n");
    const ProgramRun r = runBinary(solorace, {"--replay", "race.demo", "--headless", "--trace", "solo.trace"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Laps laps = resultLaps(r.out);
    EXPECT_GT(laps.car[1], 0);
    EXPECT_GT(laps.car[3], 0);
    EXPECT_EQ(laps.car[2], 0);
    EXPECT_EQ(laps.car[4], 0);
    const auto lines = linesOf(readText("solo.trace"));
    ASSERT_EQ(lines.size(), 3000u);
    // Car 1 and car 3 on start cells 1 and 3; cars 2 and 4 parked outside the grid.
    for (const std::string* line : {&lines.front(), &lines.back()}) {
        // Looking at both the first and the last pass shows that these cars are still parked when
        // the race ends.
        const auto car2 = carFields(*line, 2);
        const auto car4 = carFields(*line, 4);
        EXPECT_EQ(car2[0], 0);
        EXPECT_EQ(car2[1], 53);
        EXPECT_EQ(car4[0], 57);
        EXPECT_EQ(car4[1], 0);
    }
}

TEST_F(RaceTest, RecordingOfARaceReplaysToTheSameTraceAndResults) {
    // One player steering round the ring with the arrow keys, some letters between them and a
    // left arrow whose scan code comes only in a later pass (a read that waits takes it).
    writeText("race.demo",
              "demo 1\nseeds 123456789 4000000000\nanswer 1\nanswer a\nanswer ring\nanswer 1\nanswer Sxo\n"
              "keys 3 0 77\nkeys 9 0 77 0 77\nkeys 30 0 77\nkeys 31 113 0\n"
              "keys 60 75\nkeys 61 0 75\nkeys 62 97 100\nkeys 200 0 75 0 75 0 75 0 75 0 75 0 75 0 75 0 75 0 75 0 75 0 "
              "75 0 75 0 75 0 75 0 75 0 75\n"
              "keys 400 27\n");

    const ProgramRun played =
        runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "played.trace", "--record", "rec.demo"});
    ASSERT_FALSE(played.timedOut);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_TRUE(std::filesystem::exists("rec.demo"));
    EXPECT_FALSE(std::filesystem::exists("rec.demo.tmp"));
    const std::string recording = readText("rec.demo");
    // rfind with position 0 can match only at the start, so 0 means the recording begins with this
    // header. The second seed is above 2147483647, so it would not survive a signed 32-bit type.
    EXPECT_EQ(recording.rfind("demo 1\nseeds 123456789 4000000000\n", 0), 0u) << recording;

    const ProgramRun replayed = runBinary(duorace, {"--replay", "rec.demo", "--headless", "--trace", "replayed.trace"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
    const std::string playedTrace = readText("played.trace");
    EXPECT_EQ(linesOf(playedTrace).size(), 400u);
    EXPECT_EQ(readText("replayed.trace"), playedTrace);

    // A recording of the recording is the recording.
    const ProgramRun again = runBinary(duorace, {"--replay", "rec.demo", "--headless", "--record", "rec2.demo"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readText("rec2.demo"), recording);
}

// The read that waits for an extended key's second half takes the demo's next code whatever
// its pass. When that code is a 0 it starts a key of its own: its recording must not put it
// among the keys the next replay drains in that pass, or that replay's own waiting read
// takes the following key too early.
TEST_F(RaceTest, ARecordingOfKeysTakenByTheWaitingReadReplaysTheSameRace) {
    struct Case {
        const char* what;
        const char* keys;
    };
    constexpr Case cases[] = {
        {"a 0 whose scan code is 0, then an arrow", "keys 2 0 0\nkeys 5 0 77\nkeys 12 27\n"},
        {"a lone 0 taken by the waiting read", "keys 2 0\nkeys 4 0\nkeys 6 77\nkeys 12 27\n"},
        {"a 0 0 after a letter, the arrow's halves in later passes",
         "keys 2 97 0 0\nkeys 5 0\nkeys 8 75\nkeys 12 27\n"},
        {"the waiting read takes the Esc", "keys 2 0 0\nkeys 9 27\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("race.demo",
                  std::string("demo 1\nseeds 1 5\nanswer 2\nanswer a\nanswer \nanswer 100\nanswer w\n") + c.keys);
        const ProgramRun played = runBinary(
            duorace, {"--replay", "race.demo", "--headless", "--trace", "played.trace", "--record", "rec.demo"});
        ASSERT_EQ(played.exitCode, 0) << played.err;
        const ProgramRun replayed =
            runBinary(duorace, {"--replay", "rec.demo", "--headless", "--trace", "replayed.trace"});
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        EXPECT_EQ(replayed.out, played.out);
        EXPECT_EQ(readText("replayed.trace"), readText("played.trace")) << readText("rec.demo");
    }
}

TEST_F(RaceTest, SoloraceRecordingReplaysToTheSameTrace) {
    writeText("race.demo",
              "demo 1\nseeds 5 6\nanswer 7\nanswer 1\nanswer n\nanswer ring\nanswer 2\nanswer c\n"
              "keys 4 0 77\nkeys 20 0 77\nkeys 50 0 75 100\nkeys 120 27\n");
    const ProgramRun played =
        runBinary(solorace, {"--replay", "race.demo", "--headless", "--trace", "played.trace", "--record", "rec.demo"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const ProgramRun replayed =
        runBinary(solorace, {"--replay", "rec.demo", "--headless", "--trace", "replayed.trace"});
    // A run that failed early could leave no trace to compare, so the exit code is asserted first.
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
    EXPECT_EQ(readText("replayed.trace"), readText("played.trace"));
}

TEST_F(RaceTest, FailedRunLeavesNoRecording) {
    // The fourth answer, a number in the other duorace scripts, is a word here, and the run must
    // end with exit code 106.
    writeText("race.demo", "demo 1\nseeds 1 2\nanswer 1\nanswer a\nanswer \nanswer soon\nkeys 1 27\n");
    const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--record", "rec.demo"});
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_FALSE(std::filesystem::exists("rec.demo"));
    EXPECT_FALSE(std::filesystem::exists("rec.demo.tmp"));
}

TEST_F(RaceTest, ScreenshotIsTheVisibleScreenAsAPng) {
    struct Case {
        const std::string* binary;
        int width, height;
    };
    const Case cases[] = {{&duorace, 640, 480}, {&solorace, 640, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.binary);
        // Removed so that a picture left by the first program cannot pass for one the second
        // failed to write.
        std::filesystem::remove("shot.png");
        writeText("race.demo", "demo 1\nseeds 1 2\nanswer 1\nanswer a\nanswer ring\nanswer 3\nanswer w\nkeys 20 27\n");
        const ProgramRun r = runBinary(*c.binary, {"--replay", "race.demo", "--headless", "--screenshot", "shot.png"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int width = 0, height = 0;
        pngSize("shot.png", width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Every pixel is one of the sixteen colours; the road tiles of the ring are in sight.
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(readPng("shot.png", width, height, pixels, error)) << error;
        std::size_t road = 0;
        // Each comparison adds 0 or 1, so road counts the pixels in the colour of tile 0, the
        // value of the ring's cells.
        for (std::uint8_t p : pixels) road += p == fixtureTileColour(0);
        EXPECT_GT(road, 1000u);
    }
}

TEST_F(RaceTest, ReplayKeysTurnCarOneAtTheirPass) {
    struct Case {
        const char* what;
        const char* keys;
        int passes;            // trace lines
        const char* headings;  // car 1's heading after each pass
    };
    constexpr Case cases[] = {
        {"right arrow in pass 2, left in pass 4", "keys 2 0 77\nkeys 4 0 75\nkeys 5 27\n", 5, "01100"},
        {"only the last key of a poll counts", "keys 2 0 77 75\nkeys 3 27\n", 3, "077"},
        {"Esc followed by another key does not end the race", "keys 2 27 77\nkeys 4 27\n", 4, "0111"},
        {"an upper-case K turns left like the arrow", "keys 2 75\nkeys 3 77\nkeys 4 27\n", 4, "0700"},
        {"a scan code listed for a later pass is taken by the waiting read", "keys 2 0\nkeys 6 77\nkeys 7 27\n", 7,
         "0111111"},
        {"a 0 taken by the waiting read starts a key whose scan code comes later",
         "keys 2 0 0\nkeys 5 0 77\nkeys 7 27\n", 7, "0000111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("race.demo",
                  std::string("demo 1\nseeds 1 5\nanswer 1\nanswer a\nanswer \nanswer 100\nanswer w\n") + c.keys);
        const ProgramRun r = runBinary(duorace, {"--replay", "race.demo", "--headless", "--trace", "keys.trace"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = linesOf(readText("keys.trace"));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.passes));
        std::string headings;
        for (const std::string& line : lines) headings += std::to_string(carFields(line, 1)[2]);
        EXPECT_EQ(headings, c.headings);
    }
}
