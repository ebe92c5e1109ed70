// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows zip as a player unpacks it: every file its README names is in it, the data is the
// build's data, and nothing else came along from the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/files.h"
#include "window/x_capture.h"
#include "windows/wine_run.h"

namespace fs = std::filesystem;

TEST(WindowsZip, HoldsEveryFileItsReadmeNamesAndNothingFromTheBuildTree) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    const std::string zip = DUORACE_WINDOWS_ZIP;
    ASSERT_TRUE(fs::exists(zip)) << zip << ": sh scripts/windows.sh makes it";
    const std::string top = fs::path(zip).stem().string() + "/";
    std::set<std::string> entries;
    for (const std::string& line : linesOf(commandOutput("unzip -Z1 '" + zip + "'"))) {
        ASSERT_EQ(line.rfind(top, 0), 0u) << line << " is outside the zip's one folder " << top;
        if (line.size() > top.size() && line.back() != '/') entries.insert(line.substr(top.size()));
    }
    const std::string readme = commandOutput("unzip -p '" + zip + "' '" + top + "README.txt'");
    ASSERT_NE(readme.find("Files\n-----\n"), std::string::npos) << readme;

    // Each line of the Files list names a file or a folder (ending in a backslash).
    std::set<std::string> named, folders;
    std::istringstream list(readme.substr(readme.find("Files\n-----\n") + 12));
    for (std::string line; std::getline(list, line) && line.rfind("  ", 0) == 0;) {
        std::string name = line.substr(2, line.find(' ', 2) - 2);
        std::replace(name.begin(), name.end(), '\\', '/');
        (name.back() == '/' ? folders : named).insert(name);
    }
    EXPECT_GE(named.size(), 10u);
    for (const std::string& name : named) EXPECT_TRUE(entries.count(name)) << name << " is named but not in the zip";
    for (const std::string& entry : entries) {
        const bool inFolder =
            std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return entry.rfind(f, 0) == 0; });
        EXPECT_TRUE(named.count(entry) || inFolder) << entry << " is in the zip but not in its README";
        for (const char* built : {"CMake", ".obj", ".a", ".ninja", ".log", ".cmake", ".tmp"})
            EXPECT_EQ(entry.find(built), std::string::npos) << entry << " comes from the build tree";
    }
    // The data folder is the game's data, no file more or less.
    std::set<std::string> data, built;
    for (const std::string& entry : entries)
        if (entry.rfind("data/", 0) == 0) data.insert(entry.substr(5));
    for (const auto& f : fs::directory_iterator(fs::path(DUORACE_BUILD_DIR) / "gamedata")) {
        const std::string ext = f.path().extension().string();
        if (ext == ".ksp" || ext == ".ort" || ext == ".txt") built.insert(f.path().filename().string());
    }
    EXPECT_TRUE(data == built);
    // Every licence is a copyright text; the list of sources says what was built.
    for (const std::string& entry : entries) {
        if (entry.rfind("licences/", 0) == 0 && entry != "licences/sources.txt") {
            EXPECT_NE(commandOutput("unzip -p '" + zip + "' '" + top + entry + "'").find("opyright"), std::string::npos)
                << entry;
        }
    }
    const std::string sources = commandOutput("unzip -p '" + zip + "' '" + top + "licences/sources.txt'");
    for (const char* part : {"zlib ", "libpng1.6 ", "libsdl2 ", "enet "})
        EXPECT_NE(sources.find(part), std::string::npos) << part << sources;
}
