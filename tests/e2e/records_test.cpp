// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the time trials: taken only when the race's demo replays to the same time,
// kept per program, track, speed, weather and laps, and never trusted when read: a damaged
// file, a file of another race and a file whose demo replays to another time are skipped with
// a line on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

class Records : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> env;
    fs::path records;
    void SetUp() override {
        writeGameData();
        writeRingTrack("ring.ort");
        env = {"XDG_DATA_HOME=" + dir.path() + "/data"};
        records = fs::path(dir.path()) / "data/duorace/records";
    }
    ProgramRun trial(const std::string& demoText, std::vector<std::string> more = {}) {
        writeText("tt.demo", demoText);
        std::vector<std::string> args{"--headless", "--replay", "tt.demo", "--time-trial"};
        args.insert(args.end(), more.begin(), more.end());
        return runBinary(duorace, args, "", 60, env);
    }
    std::vector<std::string> recordFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(records, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string demo(int speed, const std::string& seeds = "5 99") {
    return "demo 1\nseeds " + seeds + "\nanswer 0\nanswer n\nanswer ring\nanswer " + std::to_string(speed) +
           "\nanswer s\nkeys 50000 27\n";
}

std::string replaceLine(const std::string& text, const std::string& name, const std::string& value) {
    const std::size_t at = text.find("\n" + name + " ");
    const std::size_t end = text.find('\n', at + 1);
    return text.substr(0, at + 1) + name + " " + value + text.substr(end);
}

}  // namespace

TEST_F(Records, ATimeTrialSetsItsRecordsOnceAndTheNextIsMeasuredAgainstThem) {
    const ProgramRun first = trial(demo(2));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find(" A new record total: "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(" A new record lap: "), std::string::npos) << first.out;
    const std::vector<std::string> files = recordFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rfind("duorace-", 0), 0u);
    EXPECT_NE(files[0].find("-2-s-3.lap"), std::string::npos) << files[0];
    EXPECT_NE(files[1].find("-2-s-3.total"), std::string::npos) << files[1];
    const std::string kept = readText((records / files[1]).string());

    // The same race again equals the record: nothing new, the difference shown as nought.
    const ProgramRun again = trial(demo(2));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out.find("A new record"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(" +00:00.000"), std::string::npos) << again.out;
    EXPECT_EQ(readText((records / files[1]).string()), kept);

    // Another speed is another record; --no-records neither reads nor keeps one.
    ASSERT_EQ(trial(demo(3), {"--no-records"}).exitCode, 0);
    EXPECT_EQ(recordFiles().size(), 2u);
    ASSERT_EQ(trial(demo(3)).exitCode, 0);
    EXPECT_EQ(recordFiles().size(), 4u);
}

TEST_F(Records, AFileThatIsDamagedForeignOrRefutedByItsReplayIsSkippedNeverTrusted) {
    ASSERT_EQ(trial(demo(2)).exitCode, 0);
    const std::vector<std::string> files = recordFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::string total = (records / files[1]).string();
    const std::string good = readText(total);
    ASSERT_NE(good.find("\nkind total\n"), std::string::npos);
    // Another race's demo under this record's name: what it claims, its key, is this race's.
    writeText("other.demo", demo(3));
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"a faster time than its demo drives", replaceLine(good, "ms", "100"), "replays to"},
        {"another race's key", replaceLine(good, "speed", "3"), "another race"},
        {"a demo of another speed", good.substr(0, good.find("\ndemo\n") + 6) + demo(3), "not a time trial"},
        {"no header", "hello\n", "does not start"},
        {"cut short", good.substr(0, 60), "where it belongs"},
        {"a bad number", replaceLine(good, "ms", "12x"), "not a number"},
        {"no demo", good.substr(0, good.find("\ndemo\n") + 6), "no demo"},
        {"a damaged demo", good.substr(0, good.find("\ndemo\n") + 6) + "demo 1\nnonsense\n", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(total, c.text);
        const ProgramRun run = trial(demo(2));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("record " + files[1] + " skipped: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Not trusted: the race is measured against no stored total, and takes the record anew.
        EXPECT_NE(run.out.find(" A new record total: "), std::string::npos) << run.out;
        EXPECT_EQ(readText(total), good);
    }
}

TEST_F(Records, AShippedDefaultTimeIsNoRecordToTheComputersOwnDrive) {
    // The ring's default: the turns of the computer car's best lap (at Speed 0 a turn a pass).
    const ProgramRun measure = trial(demo(0), {"--no-records", "--times", "ring.times"});
    ASSERT_EQ(measure.exitCode, 0) << measure.err;
    std::int64_t best = -1, from = 0;
    for (const std::string& line : linesOf(readText("ring.times"))) {
        const std::int64_t ms = std::stoll(line.substr(line.rfind(' ') + 1));
        if (best < 0 || ms - from < best) best = ms - from;
        from = ms;
    }
    ASSERT_GT(best, 0);
    ASSERT_EQ(best % 7, 0);
    std::string hash;
    {
        std::uint64_t h = 14695981039346656037ULL;
        for (const std::uint8_t b : readFile("ring.ort")) h = (h ^ b) * 1099511628211ULL;
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        hash = text;
    }
    writeText("default_times.txt", "# ring\n" + hash + " " + std::to_string(best / 7) + " ring\n");
    const ProgramRun run = trial(demo(0));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(" Best lap record "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" record "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(" A new record lap"), std::string::npos) << run.out;
}
