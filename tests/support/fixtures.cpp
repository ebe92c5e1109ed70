// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures.
#include "support/fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/answers.h"
#include "core/edition.h"
#include "display/pictures.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/text_screen.h"

// Builds tracks in memory, writes them and the fixture pictures into the working folder, and
// brings the program's global state to a known point. The file writers use plain relative names,
// so a test needs its temporary folder in place first. Grid cells count from 1 to gridSize.
Track uniformTrack(TileCode code) {
    Track t{};
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) t.grid[x][y] = code;
    return t;
}

void writeTrack(const std::string& name, const Track& track) {
    // Sized before the call, since encodeTrack gets only a bare pointer to write through.
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(track, bytes.data());
    writeFile(name, bytes);
}

Track passableTrack() {
    Track t = uniformTrack(0);
    // Codes run from 0 to 5 and differ between side neighbours: cell 1,1 gets 3, cell 2,1 gets 4
    // and cell 1,2 gets 5.
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) t.grid[x][y] = static_cast<TileCode>((x + 2 * y) % 6);
    for (Cell& w : t.waypoints) w = {50, 50};
    t.waypointCount = 2;
    return t;
}

void scriptAnswers(const std::vector<std::string>& lines) {
    std::vector<ScriptedAnswer> script;
    // The size is read before the push, so answers are numbered from 1.
    for (const std::string& l : lines) script.push_back({l, static_cast<int>(script.size()) + 1});
    replayAnswers(script, "test demo", static_cast<int>(script.size()));
}

void resetForEdition(const Edition& ed) { resetProgram(ed); }

void writeGameData() {
    for (char weather : weatherLetters) writeFixtureTiles(weather);
    writeFixtureCars();
    writeTrack("zakl.ort", uniformTrack(0));
}

void writeRingTrack(const std::string& name) {
    Track t = uniformTrack(10);
    // A ring two cells wide; columns 22 to 38 of rows 22 to 28 keep code 10.
    for (int x = 20; x <= 40; ++x)
        for (int y = 20; y <= 30; ++y)
            if (x <= 21 || x >= 39 || y <= 21 || y >= 29) t.grid[x][y] = 0;
    t.startCells[1] = {30, 20, 2};
    t.startCells[2] = {30, 21, 2};
    t.startCells[3] = {27, 20, 2};
    t.startCells[4] = {27, 21, 2};
    // Both lanes of the bottom stretch, opposite the start.
    t.checkpoints[1] = {30, 29};
    t.checkpoints[2] = {30, 30};
    // Round the corners clockwise; the fifth, back on the top stretch, is where the route wraps
    // to the first, so no corner is skipped.
    t.waypoints[1] = {39, 21};
    t.waypoints[2] = {39, 29};
    t.waypoints[3] = {21, 29};
    t.waypoints[4] = {21, 21};
    t.waypoints[5] = {30, 20};
    t.waypointCount = 5;
    writeTrack(name, t);
}

void loadFixturePicturesFor(const Edition& ed) {
    resetForEdition(ed);
    writeFixtureTiles('s');
    writeFixtureCars();
    // Must match the letter of the tiles written above, which loadPictures reads.
    answers.weather = 's';
    initGraph();
    allocateTileBuffers();
    loadPictures(answers.weather);
    if (ed.switchesToModeZero) setGraphMode(0);
}

std::string textScreenRowText(int row) {
    std::string s;
    for (int c = 0; c < textColumns; ++c) s.push_back(static_cast<char>(textScreenAt(c, row)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Leading blanks stay; a blank row gives an empty string.
    return s;
}
