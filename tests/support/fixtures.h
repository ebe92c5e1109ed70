// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures: a temporary working directory, small pictures and tracks written into it,
// and a clean program-wide state for either edition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/track_files.h"

struct Edition;

// Creates a fresh directory, makes it the working directory, and removes it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& name);

// Tile pictures for one weather letter, 40 x 40 bytes each (column-major). Tile code c is
// filled with colour fixtureTileColour(c), except its first column (the first 40 bytes),
// which is colour 15, so a transposed picture shows at once.
std::uint8_t fixtureTileColour(int code);
void writeFixtureTiles(char weather);
// Car pictures, 30 x 30, for all three sets: set s is filled with fixtureCarColour(s); the
// front (the top rows for north, the right columns for east, ...) is colour 15 five pixels deep.
std::uint8_t fixtureCarColour(int set);
void writeFixtureCars();

// A complete track whose grid holds one code everywhere.
Track uniformTrack(TileCode code);
void writeTrack(const std::string& name, const Track& track);
// A complete track on which every cell is passable and neighbours differ across, down and
// diagonally (codes 0..5), every waypoint at (50, 50) and a waypoint count of 2.
Track passableTrack();
// The console answers of a replay, one line each.
void scriptAnswers(const std::vector<std::string>& lines);

// Rebuilds every program-wide record for the edition (world, pictures, race loop, platform
// state), the headless backend among them.
void resetForEdition(const Edition& ed);
