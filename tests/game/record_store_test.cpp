// SPDX-License-Identifier: GPL-3.0-or-later
// A record is stored only when its demo, replayed in a child run of the program, gives its
// time: a time its race never drove is refused and leaves no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/answers.h"
#include "editions/split.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "game/records.h"
#include "platform/game_folders.h"
#include "platform/self_replay.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

TEST(RecordStore, ATimeItsDemoDoesNotReplayToIsRefused) {
    TempDir dir;
    writeGameData();
    writeRingTrack("ring.ort");
    ::setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
    resetProgram(splitEdition);
    useSelfProgram(DUORACE_BINARY);
    const std::string demo =
        "demo 1\nseeds 5 99\nanswer 0\nanswer n\nanswer ring\nanswer 2\nanswer s\nlaps 1\ntime-trial\nkeys 50000 27\n";
    writeText("tt.demo", demo);
    const ProgramRun run =
        runBinary(duorace, {"--headless", "--replay", "tt.demo", "--times", "tt.times", "--no-records"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string times = readText("tt.times");
    const std::int64_t ms = std::stoll(times.substr(times.rfind(' ') + 1));

    answers.trackName = "ring";
    answers.speed = 2;
    answers.weather = 's';
    raceLoop.lapsToWin = 1;
    const std::optional<RecordKey> key = currentRecordKey();
    ASSERT_TRUE(key);
    const std::string file = (recordsFolder() / recordFileName(*key, RecordKind::Total)).string();
    for (const std::int64_t claimed : {ms - 1, ms + 7}) {
        SCOPED_TRACE(claimed);
        std::string why;
        EXPECT_FALSE(storeRecord(Record{*key, RecordKind::Total, 1, claimed, demo}, why));
        EXPECT_NE(why.find("replays to " + std::to_string(ms) + " ms"), std::string::npos) << why;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Another car's time, and a demo of another track's, are refused too.
    std::string why;
    EXPECT_FALSE(storeRecord(Record{*key, RecordKind::Total, 2, ms, demo}, why));
    RecordKey other = *key;
    other.track = "0123456789abcdef";
    EXPECT_FALSE(storeRecord(Record{other, RecordKind::Total, 1, ms, demo}, why));
    EXPECT_NE(why.find("not a time trial of that track"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(file));
    // The time it drove is kept.
    EXPECT_TRUE(storeRecord(Record{*key, RecordKind::Total, 1, ms, demo}, why)) << why;
    EXPECT_TRUE(std::filesystem::exists(file));
    useSelfProgram("");
}

// Every car's turn counts in race time, so two cars on the track lap slower than one: a trial
// of two cars is measured against records of two cars, under names and texts of its own, and
// against no shipped default (those are a lone car's). A lone car's records read as before.
TEST(RecordStore, ATrialOfTwoCarsHasRecordsOfItsOwn) {
    TempDir dir;
    writeGameData();
    writeRingTrack("ring.ort");
    resetProgram(splitEdition);
    useSelfProgram(DUORACE_BINARY);
    answers.trackName = "ring";
    answers.speed = 2;
    answers.weather = 's';
    raceLoop.lapsToWin = 1;
    answers.playerCount = 1;
    const RecordKey one = *currentRecordKey();
    answers.playerCount = 0;
    EXPECT_EQ(currentRecordKey()->cars, 1);
    answers.playerCount = 2;
    const RecordKey two = *currentRecordKey();
    EXPECT_EQ(one.cars, 1);
    EXPECT_EQ(two.cars, 2);
    EXPECT_NE(recordFileName(one, RecordKind::Lap), recordFileName(two, RecordKind::Lap));
    EXPECT_EQ(recordFileName(one, RecordKind::Lap).find("cars"), std::string::npos);

    const std::string demo =
        "demo 1\nseeds 5 99\nanswer 0\nanswer n\nanswer ring\nanswer 2\nanswer s\nlaps 1\ntime-trial\nkeys 50000 27\n";
    for (const RecordKey& key : {one, two}) {
        SCOPED_TRACE(key.cars);
        const std::string text = formatRecord(Record{key, RecordKind::Lap, 1, 700, demo});
        EXPECT_EQ(text.find("\nlaps 1\ncars 2\nkind ") != std::string::npos, key.cars == 2) << text;
        EXPECT_EQ(text.find("cars") != std::string::npos, key.cars == 2) << text;
        Record read;
        std::string why;
        ASSERT_TRUE(parseRecord(text, read, why)) << why;
        EXPECT_EQ(read.key, key);
    }
    // A lone car's demo is no record of two cars.
    std::string why;
    EXPECT_FALSE(storeRecord(Record{two, RecordKind::Total, 1, 700, demo}, why));
    EXPECT_NE(why.find("cars"), std::string::npos) << why;
    // The shipped time of the track is a lone car's.
    writeText("default_times.txt", one.track + " 100 ring\n");
    EXPECT_TRUE(defaultRecord(one, RecordKind::Lap));
    EXPECT_FALSE(defaultRecord(two, RecordKind::Lap));
    useSelfProgram("");
}
