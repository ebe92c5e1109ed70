// SPDX-License-Identifier: GPL-3.0-or-later
// The installation: cmake --install into a temporary prefix puts the programs, data, man pages,
// desktop entries and icon in place, and each installed program started the way its desktop
// entry starts it races; cpack builds a Debian package that holds the same files.
#include <gtest/gtest.h>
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
         {"share/man/man6/duorace.6", "share/man/man6/solorace.6", "share/icons/hicolor/64x64/apps/duorace.png",
          "share/games/duorace/zakl.ort", "share/games/duorace/car0.ksp", "share/games/duorace/sroad.ksp"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(prefix / file));
    }
    // Every file of the game data is installed.
    for (const auto& f : fs::directory_iterator(buildDir / "gamedata")) {
        if (f.is_regular_file()) {
            EXPECT_TRUE(fs::exists(prefix / "share/games/duorace" / f.path().filename())) << f.path();
        }
    }

    // The track authors' tools are installed beside the games, each with its man page; the
    // developers' generators are not.
    for (const char* tool : {"duorace-kspconvert", "duorace-trackc", "duorace-trackcheck"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / "games" / tool)) << tool;
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man6" / (std::string(tool) + ".6"))) << tool;
    }
    std::vector<std::string> games;
    for (const auto& f : fs::directory_iterator(prefix / "games")) games.push_back(f.path().filename().string());
    std::sort(games.begin(), games.end());
    EXPECT_EQ(games, (std::vector<std::string>{"duorace", "duorace-kspconvert", "duorace-trackc", "duorace-trackcheck",
                                               "solorace"}));

    // The man pages render without a warning.
    if (run("command -v man").status == 0) {
        for (const char* page :
             {"duorace.6", "solorace.6", "duorace-kspconvert.6", "duorace-trackc.6", "duorace-trackcheck.6"}) {
            const Outcome man = run("man --warnings -l " + shellWord(prefix / "share/man/man6" / page) + " >/dev/null");
            EXPECT_EQ(man.status, 0) << page;
            EXPECT_EQ(man.output, "") << page;
        }
    }

    // The icon is a 64 x 64 PNG: the signature, then the IHDR chunk with width and height.
    const std::string icon = fileText(prefix / "share/icons/hicolor/64x64/apps/duorace.png");
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(icon.substr(12, 12), std::string("IHDR\0\0\0\x40\0\0\0\x40", 12));

    std::ofstream(fs::path(temp.path()) / "race.demo") << demoText;
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const fs::path entryFile = prefix / "share/applications" / (std::string(p.name) + ".desktop");
        ASSERT_TRUE(fs::is_regular_file(entryFile));
        auto entry = desktopEntry(fileText(entryFile));
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(entry["Terminal"], "true");  // the dialogue needs a terminal
        EXPECT_EQ(entry["Icon"], "duorace");
        EXPECT_EQ(fs::path(entry["Path"]), prefix / "share/games/duorace");
        EXPECT_EQ(fs::path(entry["Exec"]), prefix / "games" / p.name);
        ASSERT_TRUE(fs::is_directory(entry["Path"]));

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

TEST(Install, debianPackageHoldsTheProgramsDataAndManPages) {
    if (!gameDataBuilt())
        GTEST_SKIP() << "no game data in " << (buildDir / "gamedata") << " yet: build the gamedata target";
    if (run("command -v cpack && command -v dpkg-deb").status != 0)
        GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    TempDir temp;
    const Outcome pack =
        run("cd " + shellWord(buildDir) + " && cpack -G DEB -B " + shellWord(fs::path(temp.path()) / "packages"));
    ASSERT_EQ(pack.status, 0) << pack.output;
    fs::path deb;
    for (const auto& f : fs::directory_iterator(fs::path(temp.path()) / "packages"))
        if (f.path().extension() == ".deb") deb = f.path();
    ASSERT_FALSE(deb.empty()) << pack.output;

    const Outcome listing = run("dpkg-deb -c " + shellWord(deb));
    ASSERT_EQ(listing.status, 0) << listing.output;
    for (const char* file :
         {"./usr/games/duorace", "./usr/games/solorace", "./usr/share/games/duorace/zakl.ort",
          "./usr/share/games/duorace/car0.ksp", "./usr/share/man/man6/duorace.6", "./usr/share/man/man6/solorace.6",
          "./usr/share/applications/duorace.desktop", "./usr/share/applications/solorace.desktop",
          "./usr/share/icons/hicolor/64x64/apps/duorace.png"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(listing.output.find(std::string(" ") + file + "\n"), std::string::npos) << listing.output;
    }

    const Outcome depends = run("dpkg-deb -f " + shellWord(deb) + " Depends");
    EXPECT_NE(depends.output.find("libsdl2-2.0-0"), std::string::npos) << depends.output;
    EXPECT_NE(depends.output.find("libpng16-16"), std::string::npos) << depends.output;

    // The packaged entries point at the packaged places, not at the build's or a test's prefix.
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const Outcome text = run("dpkg-deb --fsys-tarfile " + shellWord(deb) + " | tar -xO ./usr/share/applications/" +
                                 p.name + ".desktop");
        auto entry = desktopEntry(text.output);
        EXPECT_EQ(entry["Path"], "/usr/share/games/duorace");
        EXPECT_EQ(entry["Exec"], std::string("/usr/games/") + p.name);
    }
}

}  // namespace
