// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs find their pictures and tracks: the current folder first, then the
// player's folder below $XDG_DATA_HOME (or ~/.local/share); a file found nowhere ends the
// race with the same run-time error as ever.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// One player on the track named, 100 laps, weather s, Esc at once.
std::string demoOn(const std::string& track) {
    return "demo 1\nseeds 5 6\nanswer 1\nanswer a\nanswer " + track + "\nanswer 100\nanswer s\nkeys 3 27\n";
}

class DataFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path home = fs::path(dir.path()) / "home";
    fs::path elsewhere = fs::path(dir.path()) / "elsewhere";
    // Game data and a ring track named "mine" made in the temporary folder, then moved into
    // the folder given; the programs run from an empty folder.
    void moveGameDataTo(const fs::path& folder) {
        writeGameData();
        writeRingTrack("mine.ort");
        fs::create_directories(folder);
        for (const auto& f : fs::directory_iterator(dir.path()))
            if (f.is_regular_file()) fs::rename(f.path(), folder / f.path().filename());
        fs::create_directories(elsewhere);
        fs::current_path(elsewhere);
    }
    ProgramRun race(const std::string& binary, const std::vector<std::string>& env, const std::string& track = "mine") {
        writeText("race.demo", demoOn(track));
        return runBinary(binary, {"--replay", "race.demo", "--headless", "--trace", "race.trace"}, "", 20, env);
    }
};

}  // namespace

TEST_F(DataFolderTest, APlayersTrackIsRacedByNameFromAnyFolder) {
    struct Case {
        const char* what;
        fs::path folder;
        std::vector<std::string> env;
    };
    const fs::path dataHome = fs::path(dir.path()) / "data home";
    const Case cases[] = {
        {"the default, below the home folder", home / ".local/share/duorace", {"HOME=" + home.string()}},
        {"XDG_DATA_HOME", dataHome / "duorace", {"HOME=" + home.string(), "XDG_DATA_HOME=" + dataHome.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(dir.path());
        fs::remove_all(home);
        fs::remove_all(dataHome);
        fs::remove_all(elsewhere);
        moveGameDataTo(c.folder);
        for (const std::string& binary : {duorace, solorace}) {
            // The race from the data folder itself, then from another folder: the same race.
            fs::current_path(c.folder);
            const ProgramRun inPlace = race(binary, {});
            const std::string inPlaceTrace = readText("race.trace");
            fs::remove("race.trace");
            fs::remove("race.demo");
            fs::current_path(elsewhere);
            const ProgramRun r = race(binary, c.env);
            EXPECT_EQ(r.exitCode, 0) << binary << ": " << r.err;
            EXPECT_EQ(r.out, inPlace.out);
            EXPECT_EQ(readText("race.trace"), inPlaceTrace);
            // A track found nowhere races otherwise (the program's habit with a missing track).
            race(binary, c.env, "nosuch");
            EXPECT_NE(readText("race.trace"), inPlaceTrace);
        }
        // Nothing of the race was written into the data folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(c.folder), fs::directory_iterator()), 4 * 11 + 12 + 2);
    }
}

TEST_F(DataFolderTest, TheCurrentFolderComesFirstAndAFileFoundNowhereIsRuntimeErrorTwo) {
    moveGameDataTo(home / ".local/share/duorace");
    const std::vector<std::string> env{"HOME=" + home.string()};
    // A broken picture in the current folder is read in place of the player's good one.
    writeFile("sroad.ksp", {1, 2, 3});
    ProgramRun r = race(duorace, env);
    EXPECT_EQ(r.exitCode, 100) << r.err;
    fs::remove("sroad.ksp");

    fs::remove(home / ".local/share/duorace/sroad.ksp");
    r = race(duorace, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Runtime error 2 at opening \"sroad.ksp\".\n");
}
