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
