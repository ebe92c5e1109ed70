// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures.
#include "support/fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/edition.h"
#include "game/game_flow.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"

TempDir::TempDir() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "duorace-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint8_t fixtureTileColour(int code) {
    static const std::uint8_t colours[16] = {8, 2, 14, 6, 9, 7, 0, 0, 0, 0, 10, 1, 0, 3, 5, 0};
    return colours[code & 15];
}

void writeFixtureTiles(char weather) {
    static const char* names[] = {"road",  "grass", "sand",  "hlina", "water2", "jump",
                                  "whole", "tree",  "tree2", "tree3", "water1"};
    static const int codes[] = {0, 1, 2, 3, 4, 5, 12, 10, 13, 14, 11};
    for (int k = 0; k < 11; ++k) {
        std::vector<std::uint8_t> b(1600, fixtureTileColour(codes[k]));
        for (int i = 0; i < 40; ++i) b[static_cast<std::size_t>(i)] = 15;
        writeFile(std::string(1, weather) + names[k] + ".ksp", b);
    }
}

std::uint8_t fixtureCarColour(int set) {
    static const std::uint8_t colours[4] = {0, 4, 1, 12};
    return colours[set & 3];
}

void writeFixtureCars() {
    static const char* prefixes[] = {"car", "car0", "car1"};
    for (int set = 1; set <= 3; ++set) {
        for (int h = 0; h <= 6; h += 2) {
            std::vector<std::uint8_t> b(900, fixtureCarColour(set));
            for (int i = 0; i < 30; ++i)
                for (int j = 0; j < 30; ++j) {
                    const bool front =
                        (h == 0 && j < 5) || (h == 2 && i >= 25) || (h == 4 && j >= 25) || (h == 6 && i < 5);
                    if (front) b[static_cast<std::size_t>(i * 30 + j)] = 15;
                }
            writeFile(std::string(prefixes[set - 1]) + std::to_string(h) + ".ksp", b);
        }
    }
}

Track uniformTrack(TileCode code) {
    Track t{};
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) t.grid[x][y] = code;
    return t;
}

void writeTrack(const std::string& name, const Track& track) {
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(track, bytes.data());
    writeFile(name, bytes);
}

Track passableTrack() {
    Track t = uniformTrack(0);
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) t.grid[x][y] = static_cast<TileCode>((x + 2 * y) % 6);
    for (Cell& w : t.waypoints) w = {50, 50};
    t.waypointCount = 2;
    return t;
}

void scriptAnswers(const std::vector<std::string>& lines) {
    std::vector<ScriptedAnswer> script;
    for (const std::string& l : lines) script.push_back({l, static_cast<int>(script.size()) + 1});
    consoleUseScript(script, "test demo", static_cast<int>(script.size()));
}

void resetForEdition(const Edition& ed) { resetProgram(ed); }
