// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows programs under Wine against the Linux ones: the golden races replay to the same
// bytes, bad flags and missing data end with the same codes and words, and the track tools
// make the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "windows/wine_run.h"

namespace fs = std::filesystem;

namespace {
// The tests work inside a TempDir, so these two paths have to be absolute to be found from there.
const fs::path source = DUORACE_SOURCE_DIR;
const fs::path gamedata = fs::path(DUORACE_BUILD_DIR) / "gamedata";

// The Linux build's own folder search finds no data: no player's folder, none beside the program.
const std::vector<std::string> noDataFolders = {"XDG_DATA_HOME=/nonexistent"};
}  // namespace

// The golden races by name, "duorace-b" ...: one test each, so they replay side by side.
std::vector<std::string> goldenRaces() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(source / "tests/golden"))
        if (entry.path().extension() == ".demo") names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting gives the tests the same order on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

class WindowsGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowsGolden, ReplaysToTheLinuxTraceScreenshotAndOutput) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    const std::string name = GetParam();
    const std::string golden = (source / "tests/golden" / name).string();
    // The program runs in the shared gamedata folder, so its outputs get absolute paths into this
    // test's own folder. Races replaying side by side then neither write into the data nor over
    // each other.
    const std::string trace = dir.path() + "/" + name + ".trace", png = dir.path() + "/" + name + ".png";
    // The program is the part of the name before the first dash: "duorace-b" gives "duorace",
    // "solorace-zakl" gives "solorace". A new golden race has to be named that way.
    const ProgramRun r = runWindows(name.substr(0, name.find('-')),
                                    {"--headless", "--replay", golden + ".demo", "--trace", trace, "--screenshot", png},
                                    "", 60, {}, gamedata.string());
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == readText(golden + ".stdout")) << r.out;
    EXPECT_TRUE(readText(trace) == readText(golden + ".trace"));
    EXPECT_TRUE(readText(png) == readText(golden + ".png"));
}

INSTANTIATE_TEST_SUITE_P(EveryGoldenRace, WindowsGolden, ::testing::ValuesIn(goldenRaces()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so "duorace-b" becomes "duorace_b".
                             std::string id = info.param;
                             std::replace(id.begin(), id.end(), '-', '_');
                             return id;
                         });

// The expected codes and words are not written down here: each case runs the Linux program and the
// Windows one with the same flags, input and folder, and compares the two. A message changed for
// both platforms needs no change in this test.
TEST(WindowsReplay, BadFlagsAndMissingDataEndWithTheLinuxCodesAndMessages) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    // The demos are named by their full path, so they open from whichever folder a case runs in,
    // and what is missing is the data.
    const std::string demo = (source / "tests/golden/duorace-zakl.demo").string();
    const std::string soloDemo = (source / "tests/golden/solorace-b.demo").string();
    // A data folder without the road's pictures, one without the race's track.
    fs::create_directories("nopicture");
    // The demo run in this folder is solorace-b, whose track is the b.ort left out below.
    fs::create_directories("notrack");
    for (const auto& f : fs::directory_iterator(gamedata)) {
        const std::string file = f.path().filename().string();
        // A search within the name, not a comparison, so names with something before "road.ksp"
        // are left out too, such as sroad.ksp.
        if (file.find("road.ksp") == std::string::npos)
            fs::copy_file(f.path(), fs::path("nopicture") / f.path().filename());
        if (f.path().filename() != "b.ort") fs::copy_file(f.path(), fs::path("notrack") / f.path().filename());
    }
    fs::create_directories("empty");
    // `folder` is the working folder of both runs, one of the three made above.
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string input;
        const char* folder;
    } cases[] = {
        {"duorace", {"--bogus"}, "", "empty"},
        {"solorace", {"--replay"}, "", "empty"},
        {"duorace", {"--headless"}, "", "empty"},
        {"duorace", {"--help"}, "", "empty"},
        {"solorace", {"--version"}, "", "empty"},
        {"duorace", {"--headless", "--replay", "no-such.demo"}, "", "empty"},
        {"duorace", {"--headless", "--replay", demo}, "", "empty"},
        {"duorace", {"--headless", "--replay", demo}, "", "nopicture"},
        {"solorace", {"--headless", "--replay", soloDemo}, "", "notrack"},
        {"duorace", {"--trace", "t", "--headless", "--replay", demo, "--trace"}, "", "empty"},
        {"duorace", {"--join", "127.0.0.1:0"}, "", "empty"},
        {"duorace-trackc", {}, "", "empty"},
        {"duorace-trackc", {"no-such.track", "out.ort"}, "", "empty"},
        {"duorace-kspconvert", {"text2ksp"}, "", "empty"},
    };
    const std::string linuxTools = DUORACE_LINUX_TOOLS;
    for (const auto& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        SCOPED_TRACE(std::string(c.program) + args + " in " + c.folder);
        const std::string program = c.program;
        // The two games have paths of their own from the build; the other programs are looked up
        // by name in the Linux tools' folder.
        const std::string native = program == "duorace"    ? std::string(DUORACE_BINARY)
                                   : program == "solorace" ? std::string(SOLORACE_BINARY)
                                                           : linuxTools + "/" + program;
        const std::string folder = dir.path() + "/" + c.folder;
        const ProgramRun onLinux = runBinary(native, c.args, c.input, 60, noDataFolders, folder);
        const ProgramRun onWindows = runWindows(program, c.args, c.input, 60, {}, folder);
        // Two runs that both gave -1 would compare as equal, so the Linux run must have given a
        // code of its own.
        EXPECT_NE(onLinux.exitCode, -1);
        EXPECT_EQ(onWindows.exitCode, onLinux.exitCode);
        EXPECT_EQ(onWindows.out, onLinux.out);
        EXPECT_EQ(onWindows.err, onLinux.err);
    }
}

// Both checkers run in the same folder with the same arguments and so write the same overview.png,
// one after the other.
TEST(WindowsTools, TheWindowsTrackCheckerRacesInTheWindowsProgramsAndSaysWhatLinuxSays) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    for (const auto& f : fs::directory_iterator(gamedata)) fs::copy_file(f.path(), f.path().filename());
    const std::vector<std::string> args{"b.ort", "--passes", "3000", "--png", "overview.png"};
    const ProgramRun onLinux = runBinary(std::string(DUORACE_LINUX_TOOLS) + "/duorace-trackcheck", args);
    // The Linux picture is read into memory and its file removed before the Windows run. Otherwise
    // a Windows checker that wrote nothing would be compared with the Linux file and pass.
    const std::string linuxOverview = readText("overview.png");
    fs::remove("overview.png");
    const ProgramRun onWindows = runWindows("duorace-trackcheck", args, "", 120, {}, dir.path());
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
    EXPECT_EQ(onWindows.exitCode, 0) << onWindows.err;
    EXPECT_EQ(onWindows.out, onLinux.out);
    // Shows that the checker got as far as racing the track with the number of passes asked for,
    // as equal output alone would not.
    EXPECT_NE(onWindows.out.find("solorace, 3000 passes"), std::string::npos);
    // Guards the comparison below against two empty results.
    EXPECT_FALSE(linuxOverview.empty());
    EXPECT_TRUE(readText("overview.png") == linuxOverview);
}

// The Linux side is the game data already built, so only the Windows tools run here. Each source
// is copied into the test's folder first, because the tools are given bare names and run there.
TEST(WindowsTools, TheWindowsTrackCompilerAndPictureConverterWriteTheLinuxBytes) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    int tracks = 0;
    for (const auto& entry : fs::directory_iterator(source / "data/tracks")) {
        if (entry.path().extension() != ".track") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        fs::copy_file(entry.path(), name + ".track");
        const ProgramRun r = runWindows("duorace-trackc", {name + ".track", name + ".ort"}, "", 60, {}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Two files that both read as empty would pass the comparison on the next line.
        EXPECT_FALSE(readText(name + ".ort").empty());
        EXPECT_TRUE(readText(name + ".ort") == readText((gamedata / (name + ".ort")).string()));
        ++tracks;
    }
    // Without a count, a folder with no .track files would pass with nothing compared.
    EXPECT_GE(tracks, 5);
    // A tile as it is drawn, and a car a quarter turn round (the game data's car02.ksp).
    fs::copy_file(source / "data/pictures/tiles/s/road.txt", "road.txt");
    fs::copy_file(source / "data/pictures/cars/car.txt", "car.txt");
    // The tile comes from the folder tiles/s and is compared with the game data's sroad.ksp, so
    // the output takes that name.
    ProgramRun r = runWindows("duorace-kspconvert", {"text2ksp", "road.txt", "sroad.ksp"}, "", 60, {}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readText("sroad.ksp") == readText((gamedata / "sroad.ksp").string()));
    r = runWindows("duorace-kspconvert", {"text2ksp", "car.txt", "car2.ksp", "--turn", "1"}, "", 60, {}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readText("car2.ksp") == readText((gamedata / "car2.ksp").string()));
}

// The game's names are UTF-8 on Windows too: a demo, a trace and a screenshot named in Czech
// are the files of those names, on the Linux side as well.
TEST(WindowsReplay, FileNamesAreUtf8) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    // A name without its ending: ".demo", ".trace" and ".png" are added to it as text, since the
    // path's / would make them files in a folder.
    const fs::path golden = source / "tests/golden/solorace-zakl";
    fs::copy_file(golden.string() + ".demo", "z\u00e1vod \u017elut\u00e9ho.demo");
    for (const auto& f : fs::directory_iterator(gamedata)) fs::copy_file(f.path(), f.path().filename());
    const ProgramRun r = runWindows("solorace",
                                    {"--headless", "--replay", "z\u00e1vod \u017elut\u00e9ho.demo", "--trace",
                                     "stopa-\u010d.trace", "--screenshot", "obr\u00e1zek.png"},
                                    "", 60, {}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Read back from Linux by the same bytes, so a name changed on its way through Wine would not
    // be found.
    EXPECT_TRUE(readText("stopa-\u010d.trace") == readText(golden.string() + ".trace"));
    EXPECT_TRUE(readText("obr\u00e1zek.png") == readText(golden.string() + ".png"));
    // A name that is not there is reported under its own name.
    const ProgramRun missing =
        runWindows("solorace", {"--headless", "--replay", "\u017e\u00e1dn\u00fd.demo"}, "", 60, {}, dir.path());
    const ProgramRun onLinux =
        runBinary(SOLORACE_BINARY, {"--headless", "--replay", "\u017e\u00e1dn\u00fd.demo"}, "", 60, {}, dir.path());
    EXPECT_EQ(missing.exitCode, onLinux.exitCode);
    // The text is compared as well as the code, so a file name garbled in the message fails the
    // test.
    EXPECT_EQ(missing.err, onLinux.err);
}

// Where a player's Windows programs find the data: unzipped, in data\ beside them; a player's
// own tracks and pictures in %APPDATA%\duorace; outputs that cannot be are refused as on Linux.
TEST(WindowsFolders, TheUnzippedProgramsRaceOnTheirDataAndThePlayersFolderComesFirst) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    const std::string zip = DUORACE_WINDOWS_ZIP;
    // The single quotes keep a path with spaces whole in the shell. The unzip tool must be
    // installed, or the test fails here.
    ASSERT_EQ(std::system(("unzip -q '" + zip + "' -d unzipped").c_str()), 0) << zip;
    // The zip is expected to hold one folder of its own name: name.zip unpacks to unzipped/name.
    const std::string programs = dir.path() + "/unzipped/" + fs::path(zip).stem().string();
    const fs::path golden = source / "tests/golden/duorace-beach";
    // An empty working folder, so the data cannot come from there and has to be found from where
    // the program lies.
    fs::create_directories("elsewhere");
    const std::vector<std::string> replay{"--headless", "--replay", golden.string() + ".demo", "--trace", "t"};
    const std::vector<std::string> wine = wineEnv();
    // Started through wine by its full path, so it is the unzipped program that runs.
    std::vector<std::string> args{programs + "/duorace.exe"};
    args.insert(args.end(), replay.begin(), replay.end());
    ProgramRun r = runBinary(wineBinary, args, "", 60, wine, dir.path() + "/elsewhere");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readText("elsewhere/t") == readText(golden.string() + ".trace"));

    // A track of the player's own of the name of a shipped one races instead of it.
    const OwnWinePrefix prefix;
    // With an empty path, `own` would be a plain "duorace" in the test's folder and the track
    // would go where no player's folder is.
    ASSERT_FALSE(prefix.appData().empty());
    const fs::path own = fs::path(prefix.appData()) / "duorace";
    fs::create_directories(own);
    // The demo races beach, so zakl's track under the name beach.ort shows by the trace which of
    // the two was taken.
    fs::copy_file(gamedata / "zakl.ort", own / "beach.ort");
    r = runBinary(wineBinary, args, "", 60, prefix.env(), dir.path() + "/elsewhere");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The same on Linux, the player's track in the folder of the data.
    fs::create_directories("linux");
    for (const auto& f : fs::directory_iterator(gamedata)) fs::copy_file(f.path(), "linux" / f.path().filename());
    // The loop above has already copied the shipped beach.ort, and copy_file throws on an existing
    // file unless told to overwrite it.
    fs::copy_file(gamedata / "zakl.ort", "linux/beach.ort", fs::copy_options::overwrite_existing);
    const ProgramRun onLinux = runBinary(DUORACE_BINARY, replay, "", 60, {}, dir.path() + "/linux");
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
    EXPECT_TRUE(readText("elsewhere/t") == readText("linux/t"));
    // If both programs had passed over the player's track, the two traces would still be equal;
    // differing from the golden one proves that the track was changed.
    EXPECT_FALSE(readText("elsewhere/t") == readText(golden.string() + ".trace"));
}

TEST(WindowsFolders, OutputsThatCannotBeAreRefusedAsOnLinuxAndAnOldOneIsReplaced) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    const fs::path golden = source / "tests/golden/solorace-e";
    for (const auto& f : fs::directory_iterator(gamedata)) fs::copy_file(f.path(), f.path().filename());
    fs::create_directories("folder");
    // Two ways a trace cannot be written: its name is a folder's, or the folder it should go in
    // does not exist.
    for (const char* trace : {"folder", "no-such-folder/t"}) {
        SCOPED_TRACE(trace);
        const std::vector<std::string> args{"--headless", "--replay", golden.string() + ".demo", "--trace", trace};
        const ProgramRun onLinux = runBinary(SOLORACE_BINARY, args, "", 60, {}, dir.path());
        const ProgramRun onWindows = runWindows("solorace", args, "", 60, {}, dir.path());
        // The Linux code is pinned to 2, so both programs accepting the path could not pass as
        // agreement.
        EXPECT_EQ(onLinux.exitCode, 2);
        EXPECT_EQ(onWindows.exitCode, onLinux.exitCode);
        EXPECT_EQ(onWindows.err, onLinux.err);
    }
    writeText("old.trace", "an old trace\n");
    // Taken once old.trace is there, so replacing it must leave the list of names just as it was.
    const std::vector<std::string> before = directoryNames();
    const ProgramRun r =
        runWindows("solorace", {"--headless", "--replay", golden.string() + ".demo", "--trace", "old.trace"}, "", 60,
                   {}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readText("old.trace") == readText(golden.string() + ".trace"));
    // No temporary file is left beside it.
    EXPECT_EQ(directoryNames(), before);

    // A link (a junction's kin, as Wine keeps both) of the trace's name is replaced, never
    // written through: the file it leads to stays as it was.
    writeText("kept.txt", "kept\n");
    // The link's target is relative and is looked up from the link's own folder, where kept.txt
    // lies.
    fs::create_symlink("kept.txt", "linked.trace");
    const ProgramRun linked =
        runWindows("solorace", {"--headless", "--replay", golden.string() + ".demo", "--trace", "linked.trace"}, "", 60,
                   {}, dir.path());
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(readText("kept.txt"), "kept\n");
    // is_symlink looks at the name itself without following it, so this tells a new file from a
    // link still in place.
    EXPECT_FALSE(fs::is_symlink("linked.trace"));
    EXPECT_TRUE(readText("linked.trace") == readText(golden.string() + ".trace"));
}
