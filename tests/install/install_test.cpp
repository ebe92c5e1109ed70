// SPDX-License-Identifier: GPL-3.0-or-later
// The installation: cmake --install into a temporary prefix puts the programs, the listed
// game data, man pages, desktop entries, icons and metainfo in place, and each installed
// program, started from another folder as its desktop entry starts it, races on the installed
// data. (debian_package_test.sh does the same with the Debian package and apt.)
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

const fs::path buildDir = DUORACE_BUILD_DIR;

struct Outcome {
    int status;
    std::string output;
};

// Runs a shell command; its stdout and stderr together are the output.
Outcome run(const std::string& command) {
    Outcome o{-1, {}};
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return o;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.output.append(buf, n);
    const int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

// A word for the shell, quoted (none of the test's paths holds a quote).
std::string shellWord(const fs::path& p) {
    std::string word(1, '\'');
    word += p.string();
    word += '\'';
    return word;
}

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The key=value lines of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (inGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The pixels of a PNG as RGBA, row by row; empty when it cannot be read.
std::vector<std::uint8_t> rgbaPixels(const fs::path& path, unsigned& width, unsigned& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return pixels;
}

bool gameDataBuilt() { return fs::exists(buildDir / "gamedata" / "zakl.ort"); }

// A race of 400 passes with no player on the shipped track "zakl", in which every car takes a
// turn in every pass.
constexpr const char* demoText =
    "demo 1\n"
    "seeds 11 22\n"
    "answer 0\n"
    "answer n\n"
    "answer zakl\n"
    "answer 0\n"
    "answer s\n"
    "keys 400 27\n";

// The four result lines end the output. Without a terminal the first one follows the last
// prompt on its line.
bool endsWithResults(const std::string& out) {
    static const std::regex results(
        " Prvni hrac : -?[0-9]+\n Druhy hrac : -?[0-9]+\n Pocitac    : -?[0-9]+\n Pocitac    : -?[0-9]+\n$");
    return std::regex_search(out, results);
}

struct Program {
    const char* name;
    const char* buildBinary;
};
constexpr Program programs[] = {{"duorace", DUORACE_BINARY}, {"solorace", SOLORACE_BINARY}};

TEST(Install, programsStartedFromTheirDesktopEntriesRaceOnTheInstalledData) {
    if (!gameDataBuilt())
        GTEST_SKIP() << "no game data in " << (buildDir / "gamedata") << " yet: build the gamedata target";
    TempDir temp;
    const fs::path prefix = fs::path(temp.path()) / "prefix with blank";
    const Outcome install = run("cmake --install " + shellWord(buildDir) + " --prefix " + shellWord(prefix));
    ASSERT_EQ(install.status, 0) << install.output;

    for (const char* file :
         {"share/man/man6/duorace.6", "share/man/man6/solorace.6", "share/games/duorace/zakl.ort",
          "share/games/duorace/car0.ksp", "share/games/duorace/sroad.ksp", "share/duorace/tiled/duorace.tsx",
          "share/duorace/tiled/duorace.png", "share/duorace/relay/nginx-duorace-relay.conf",
          "lib/systemd/system/duorace-relay.service"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(prefix / file));
    }
    // The game data is the 44 tiles, 12 cars, the shipped tracks and their default times, and nothing else: a
    // stray file in the build's data folder is not installed.
    std::ofstream(buildDir / "gamedata" / "duorace-2026-12-23-120000.png") << "stray";
    const Outcome again = run("cmake --install " + shellWord(buildDir) + " --prefix " + shellWord(prefix));
    fs::remove(buildDir / "gamedata" / "duorace-2026-12-23-120000.png");
    ASSERT_EQ(again.status, 0) << again.output;
    int tiles = 0, cars = 0, tracks = 0, defaultTimes = 0;
    for (const auto& f : fs::directory_iterator(prefix / "share/games/duorace")) {
        const std::string name = f.path().filename().string();
        EXPECT_TRUE(f.is_regular_file()) << name;
        if (name.rfind("car", 0) == 0 && f.path().extension() == ".ksp")
            ++cars;
        else if (f.path().extension() == ".ksp")
            ++tiles;
        else if (f.path().extension() == ".ort")
            ++tracks;
        else if (name == "default_times.txt")
            ++defaultTimes;
        else
            ADD_FAILURE() << "not game data: " << name;
    }
    EXPECT_EQ(tiles, 44);
    EXPECT_EQ(cars, 12);
    EXPECT_GE(tracks, 5);
    EXPECT_EQ(defaultTimes, 1);

    // The track authors' tools are installed beside the games, each with its man page; the
    // developers' generators are not.
    for (const char* tool : {"duorace-kspconvert", "duorace-trackc", "duorace-trackcheck"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / "games" / tool)) << tool;
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man6" / (std::string(tool) + ".6"))) << tool;
    }
    std::vector<std::string> games;
    for (const auto& f : fs::directory_iterator(prefix / "games")) games.push_back(f.path().filename().string());
    std::sort(games.begin(), games.end());
    EXPECT_EQ(games, (std::vector<std::string>{"duorace", "duorace-kspconvert", "duorace-relay", "duorace-trackc",
                                               "duorace-trackcheck", "solorace"}));
    // The relay's service starts the installed relay, as its own user.
    const std::string unit = fileText(prefix / "lib/systemd/system/duorace-relay.service");
    EXPECT_NE(unit.find("ExecStart=" + (prefix / "games/duorace-relay").string() + " "), std::string::npos) << unit;
    EXPECT_NE(unit.find("User=duorace-relay"), std::string::npos);

    // The man pages render without a warning.
    if (run("command -v man").status == 0) {
        for (const char* page : {"duorace.6", "solorace.6", "duorace-kspconvert.6", "duorace-trackc.6",
                                 "duorace-trackcheck.6", "duorace-relay.6"}) {
            const Outcome man = run("man --warnings -l " + shellWord(prefix / "share/man/man6" / page) + " >/dev/null");
            EXPECT_EQ(man.status, 0) << page;
            EXPECT_EQ(man.output, "") << page;
        }
    }

    // Each program has its icon in every hicolor size: an RGBA PNG (the signature, then the
    // IHDR chunk: width, height, bit depth 8, colour type 6).
    for (const char* program : {"duorace", "solorace"}) {
        for (unsigned size : {16u, 32u, 48u, 64u, 128u, 256u}) {
            const std::string dir = std::to_string(size) + "x" + std::to_string(size);
            SCOPED_TRACE(std::string(program) + " " + dir);
            const std::string icon =
                fileText(prefix / "share/icons/hicolor" / dir / "apps" / (std::string(program) + ".png"));
            ASSERT_GE(icon.size(), 26u);
            EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            const std::string side{'\0', '\0', static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
            EXPECT_EQ(icon.substr(12, 14), "IHDR" + side + side + std::string("\x08\x06", 2));
            // The ground around the cars is transparent, the cars opaque.
            unsigned w = 0, h = 0;
            const std::vector<std::uint8_t> px =
                rgbaPixels(prefix / "share/icons/hicolor" / dir / "apps" / (std::string(program) + ".png"), w, h);
            ASSERT_EQ(px.size(), std::size_t{size} * size * 4);
            std::size_t opaque = 0, clear = 0;
            for (std::size_t i = 3; i < px.size(); i += 4) {
                if (px[i] == 255) ++opaque;
                if (px[i] == 0) ++clear;
            }
            EXPECT_EQ(px[3], 0);  // the top-left corner
            EXPECT_EQ(opaque + clear, std::size_t{size} * size);
            EXPECT_GT(opaque, std::size_t{size} * size / 5);
            EXPECT_GT(clear, std::size_t{size} * size / 5);
        }
    }
    if (run("command -v desktop-file-validate").status == 0) {
        const Outcome valid = run("desktop-file-validate " + shellWord(prefix / "share/applications/duorace.desktop") +
                                  " " + shellWord(prefix / "share/applications/solorace.desktop"));
        EXPECT_EQ(valid.status, 0) << valid.output;
        EXPECT_EQ(valid.output, "");
    }
    if (run("command -v appstreamcli").status == 0) {
        const Outcome valid =
            run("appstreamcli validate --pedantic --no-net " + shellWord(prefix) + "/share/metainfo/*.metainfo.xml");
        EXPECT_EQ(valid.status, 0) << valid.output;
    }

    std::ofstream(fs::path(temp.path()) / "race.demo") << demoText;
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const fs::path entryFile = prefix / "share/applications" / (std::string(p.name) + ".desktop");
        ASSERT_TRUE(fs::is_regular_file(entryFile));
        auto entry = desktopEntry(fileText(entryFile));
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(entry["Terminal"], "false");  // the dialogue is in the window
        EXPECT_EQ(entry["Icon"], p.name);
        EXPECT_EQ(entry.count("Path"), 0u);  // no folder to start in: the data is found anywhere
        EXPECT_EQ(fs::path(entry["Exec"]), prefix / "games" / p.name);

        // Started in another folder, the installed program finds the installed data and races
        // exactly as the built one does on the built data.
        const std::string flags = " --replay " + shellWord(fs::path(temp.path()) / "race.demo") + " --headless";
        const Outcome installed = run("cd " + shellWord(temp.path()) + " && HOME=" + shellWord(temp.path()) + " " +
                                      shellWord(entry["Exec"]) + flags);
        EXPECT_EQ(installed.status, 0) << installed.output;
        EXPECT_TRUE(endsWithResults(installed.output)) << installed.output;
        const Outcome built = run("cd " + shellWord(buildDir / "gamedata") + " && " + shellWord(p.buildBinary) + flags);
        EXPECT_EQ(installed.output, built.output);
    }
}

}  // namespace
