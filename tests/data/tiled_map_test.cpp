// SPDX-License-Identifier: GPL-3.0-or-later
// Tracks drawn in the Tiled map editor: duorace-trackc reads a map that Tiled saved into the
// same track file as the track's source, writes every shipped track as a map that reads back
// to the same bytes, and says what is wrong with a map it cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/run.h"

namespace {

const std::string trackc = std::string(DUORACE_BUILD_DIR) + "/tools/duorace-trackc";
const std::string gamedata = std::string(DUORACE_BUILD_DIR) + "/gamedata";
const std::string sources = std::string(DUORACE_SOURCE_DIR) + "/data/tracks";
// The beach track as Tiled 1.8 saved it, its tileset the shipped one.
const std::string beachMap = std::string(DUORACE_SOURCE_DIR) + "/tests/data/tiled/beach.tmx";

TEST(TiledMap, AMapSavedByTiledCompilesLikeItsSource) {
    TempDir dir;
    const ProgramRun r = runBinary(trackc, {beachMap, "beach.ort"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile("beach.ort"), readFile(gamedata + "/beach.ort"));

    // The map's properties become the source's author, licence and about lines.
    ASSERT_EQ(runBinary(trackc, {beachMap, "beach.track"}).exitCode, 0);
    const std::string source = readText("beach.track");
    EXPECT_NE(source.find("\nauthor duorace developers\n"), std::string::npos) << source.substr(0, 300);
    EXPECT_NE(source.find("\nlicence GPL-3.0-or-later\n"), std::string::npos);
    EXPECT_NE(source.find("\nabout A coast circuit"), std::string::npos);
}

TEST(TiledMap, EveryShippedTrackGoesToAMapAndBack) {
    TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (entry.path().extension() != ".track") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ProgramRun r = runBinary(trackc, {entry.path().string(), name + ".tmx"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = runBinary(trackc, {name + ".tmx", name + ".ort"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(name + ".ort"), readFile(gamedata + "/" + name + ".ort"));
        // And from the track file too, for a track whose source is lost.
        r = runBinary(trackc, {"--decompile", gamedata + "/" + name + ".ort", "again.tmx"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(runBinary(trackc, {"again.tmx", "again.ort"}).exitCode, 0);
        EXPECT_EQ(readFile("again.ort"), readFile(gamedata + "/" + name + ".ort"));
    }
}

TEST(TiledMap, TypeOrClassAndTileFlipsReadAlike) {
    // Tiled 1.9 writes an object's type as "class", and a tile turned or mirrored in the
    // editor keeps its flips in the top bits of its id: the same track either way.
    std::string map = readText(beachMap);
    std::size_t at = 0;
    while ((at = map.find(" type=\"", at)) != std::string::npos) map.replace(at, 7, " class=\""), at += 8;
    const std::size_t data = map.find("<data encoding=\"csv\">\n") + 22;
    map.replace(data, map.find(',', data) - data, std::to_string(0x80000000u + 7));  // a tree, mirrored
    TempDir dir;
    writeText("flipped.tmx", map);
    const ProgramRun r = runBinary(trackc, {"flipped.tmx", "flipped.ort"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile("flipped.ort"), readFile(gamedata + "/beach.ort"));
}

TEST(TiledMap, ABadMapIsRefusedWithWhatIsWrong) {
    const std::string good = readText(beachMap);
    ASSERT_FALSE(good.empty());
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string map = good;
        const std::size_t at = map.find(from);
        if (at == std::string::npos) return std::string("(fixture has no ") + from + ")";
        return map.replace(at, from.size(), to);
    };
    const std::string csv = "<data encoding=\"csv\">\n";
    struct Case {
        const char* name;
        std::string map;
        const char* message;
    } cases[] = {
        {"a map of another size",
         changed("width=\"99\" height=\"99\" tilewidth", "width=\"98\" height=\"99\" tilewidth"),
         "the map is 98 x 99 tiles; a track is 99 x 99"},
        {"another tileset", changed("data/tiled/duorace.tsx", "data/tiled/forest.tsx"),
         "the map does not use the tileset duorace.tsx"},
        {"a layer in base64", changed("encoding=\"csv\"", "encoding=\"base64\""), "is not stored as CSV"},
        {"a cell without a tile", changed(csv + "7,", csv + "0,"), "cell 1,1 has no tile"},
        {"a tile of another tileset", changed(csv + "7,7,", csv + "7,12,"),
         "cell 2,1 has tile 12, which is not one of duorace.tsx"},
        {"a short layer", changed(csv + "7,7,", csv), "the tile layer ends at cell 98,99"},
        {"a start without its heading", changed("<property name=\"heading\" type=\"int\" value=\"0\"/>", ""),
         "object 1 (start) has no property heading"},
        {"a start heading 9",
         changed("<property name=\"heading\" type=\"int\" value=\"0\"/>",
                 "<property name=\"heading\" type=\"int\" value=\"9\"/>"),
         "object 1 (start): heading \"9\" is not a whole number from 0 to 7"},
        {"a missing start", changed("type=\"start\"", "type=\"note\""), "start 1 is missing"},
        {"a checkpoint twice",
         changed("name=\"number\" type=\"int\" value=\"2\"/>\n   </properties>\n  </object>\n  <object id=\"7\"",
                 "name=\"number\" type=\"int\" value=\"1\"/>\n   </properties>\n  </object>\n  <object id=\"7\""),
         "checkpoint 1 given twice"},
        {"a second tile layer", changed("<objectgroup", "<layer id=\"9\" name=\"more\"/>\n <objectgroup"),
         "more than one tile layer"},
        {"a map never closed", good.substr(0, good.size() - 8), "is never closed"},
        {"not a map", "<?xml version=\"1.0\"?>\n<tileset name=\"duorace\"/>\n", "the document is a <tileset>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeText("bad.tmx", c.map);
        const ProgramRun r = runBinary(trackc, {"bad.tmx", "bad.ort"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("duorace-trackc: bad.tmx: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("bad.ort"));
    }
}

}  // namespace
