// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the track reader: decoding and checking a track file, and a race on every track the
// checks let through. Bytes past the 19,860 of a track (never read by the game) choose the
// edition, the players, the speed and a few race keys.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/edition.h"
#include "core/track_files.h"
#include "core/world.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "fuzz/fuzz_support.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// What a track must hold for the race to run on it, said once more independently of
// checkTrack: tile codes 0..15, start cells in the grid with headings 0..8 and, for a car with
// a view, room for that view; checkpoints in the grid or (0, 0); the waypoints the driver
// can reach in the grid.
bool usable(const Track& t, const Edition& ed) {
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            if (!inRange(t.grid[x][y], 0, 15)) return false;
    for (int i = 1; i <= 4; ++i) {
        const Place& s = t.startCells[i];
        if (!inRange(s.x, 1, gridSize) || !inRange(s.y, 1, gridSize) || !inRange(s.heading, 0, 8)) return false;
    }
    const int rowsAbove = ed.views[0].rowsAbove;
    for (int i = 1; i <= ed.viewCount; ++i) {
        const Place& s = t.startCells[i];
        if (!inRange(s.x, 5, gridSize - 3) || !inRange(s.y, 1 + rowsAbove, gridSize - 5 + rowsAbove)) return false;
    }
    for (int i = 1; i <= 8; ++i) {
        const Cell& c = t.checkpoints[i];
        if (c.x == 0 && c.y == 0) continue;
        if (!inRange(c.x, 1, gridSize) || !inRange(c.y, 1, gridSize)) return false;
    }
    const int count = inRange(t.waypointCount, 2, 50) ? t.waypointCount : 50;
    for (int i = 1; i <= count; ++i)
        if (!inRange(t.waypoints[i].x, 1, gridSize) || !inRange(t.waypoints[i].y, 1, gridSize)) return false;
    return true;
}

void raceOn(const std::uint8_t* data, std::size_t size, const Edition& ed, const Track& track) {
    const std::uint8_t* extra = data + trackFileBytes;
    const std::size_t extraSize = size - trackFileBytes;
    const std::uint8_t choice = extraSize > 0 ? extra[0] : 0;
    resetForFuzz(ed);
    writeBytes("fz.ort", data, size);
    const int players = (choice >> 1) % (ed.maxPlayers + 1);
    const int speed = (choice >> 3) & 3;
    replayAnswers({{std::to_string(players), 1}, {"n", 2}, {"fz", 3}, {std::to_string(speed), 4}, {"s", 5}}, "fz", 5);
    std::vector<DemoKey> keys;
    for (std::size_t i = 1; i < extraSize && i <= 40; ++i) keys.push_back({static_cast<std::int64_t>(i), extra[i]});
    keys.push_back({60, 27});
    replayKeys(std::move(keys));
    randomUseSeeds({1, 2});

    setUpRace();
    for (int k = 1; k <= 4; ++k) {
        if (!ed.takesStartCell[k]) continue;
        const Car& c = world.cars[k];
        const Place& s = track.startCells[k];
        if (c.x != s.x || c.y != s.y || c.heading != s.heading) fuzzFault("a car is not on its start cell");
    }
    while (runPass(programRace())) {
        // Only the cars that take turns move; solorace parks the other two outside the grid.
        for (int i = 0; i < ed.turnCarCount; ++i) {
            const Car& c = world.cars[ed.turnCars[i]];
            if (!insideGrid(c.x, c.y)) fuzzFault("a car left the grid");
        }
        if (raceLoop.pass > 200) fuzzFault("the race did not end on Esc");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enterFuzzDirectory();
    const Edition& ed = size > trackFileBytes && (data[trackFileBytes] & 1) ? wideEdition : splitEdition;

    auto track = std::make_unique<Track>();
    std::memset(track.get(), 0, sizeof *track);
    const int words = decodeTrack(data, size, *track);
    const std::size_t expectWords = size / 2 < trackFileWords ? size / 2 : trackFileWords;
    if (static_cast<std::size_t>(words) != expectWords) fuzzFault("decodeTrack counted the words wrongly");
    if (words < trackFileWords) return 0;

    std::vector<std::uint8_t> again(trackFileBytes);
    encodeTrack(*track, again.data());
    if (std::memcmp(again.data(), data, trackFileBytes) != 0) fuzzFault("encodeTrack does not give back the file");

    for (const Edition* e : {&splitEdition, &wideEdition}) {
        const bool accepted = checkTrack(*track, e->viewCount, e->views[0].rowsAbove).empty();
        if (accepted != usable(*track, *e))
            fuzzFault(accepted ? "checkTrack let through a track the race cannot use"
                               : "checkTrack refused a usable track");
    }
    if (checkTrack(*track, ed.viewCount, ed.views[0].rowsAbove).empty()) raceOn(data, size, ed, *track);
    return 0;
}
