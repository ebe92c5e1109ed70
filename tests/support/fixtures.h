// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures: small pictures and tracks written into the working folder, and a clean
// program-wide state for either edition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/track_files.h"
#include "support/files.h"
#include "support/pictures.h"

struct Edition;

// A complete track whose grid holds one code everywhere.
Track uniformTrack(TileCode code);
void writeTrack(const std::string& name, const Track& track);
// A complete track on which every cell is passable and neighbours differ across, down and
// diagonally (codes 0..5), every waypoint at (50, 50) and a waypoint count of 2.
Track passableTrack();
// Pictures for every weather letter, the car pictures and a road-only "zakl.ort".
void writeGameData();
// A closed road ring, two cells wide, in a grid of trees: columns 20 to 40, rows 20 to 30.
// Cars start on the top stretch heading east; the checkpoints cross the bottom stretch and
// the waypoints lead round clockwise, so a computer car laps it.
void writeRingTrack(const std::string& name);
// The answers of a replay, one line each, for the next dialogue.
void scriptAnswers(const std::vector<std::string>& lines);

// Rebuilds every program-wide record for the edition (world, pictures, race loop, platform
// state), the headless backend among them.
void resetForEdition(const Edition& ed);
// resetForEdition, then the fixture pictures (weather "s") written into the current directory
// and loaded as the set-up loads them, in the edition's graphics mode: what the display tests
// start from before they allocate their own buffers.
void loadFixturePicturesFor(const Edition& ed);
// INSTANTIATE_TEST_SUITE_P's name for a case of a test over both programs: its edition's
// program name, for any case that names its edition `ed`.
inline constexpr auto programOf = [](const auto& info) { return std::string(info.param->ed->programName); };

// The text on a row of the text screen, without its trailing blanks.
std::string textScreenRowText(int row);
