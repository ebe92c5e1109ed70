// SPDX-License-Identifier: GPL-3.0-or-later
// Every shipped track has its default time, under the hash of the track file as built: a track
// changed without its line would make any first time trial on it a record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

TEST(DefaultTimes, EveryShippedTrackHasItsLineUnderItsFilesHash) {
    const fs::path gamedata = fs::path(DUORACE_BUILD_DIR) / "gamedata";
    std::set<std::string> lines;
    std::istringstream in(readText((gamedata / "default_times.txt").string()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.insert(line);
    int tracks = 0;
    for (const auto& e : fs::directory_iterator(fs::path(DUORACE_SOURCE_DIR) / "data/tracks")) {
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        std::uint64_t h = 14695981039346656037ULL;
        for (const std::uint8_t b : readFile((gamedata / (name + ".ort")).string())) h = (h ^ b) * 1099511628211ULL;
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
        bool found = false;
        for (const std::string& line : lines)
            found = found || (line.rfind(std::string(hash) + " ", 0) == 0 && line.size() > name.size() &&
                              line.compare(line.size() - name.size() - 1, name.size() + 1, " " + name) == 0);
        EXPECT_TRUE(found) << hash;
        ++tracks;
    }
    EXPECT_EQ(static_cast<std::size_t>(tracks), lines.size());
}
