// SPDX-License-Identifier: GPL-3.0-or-later
// Small worlds for the race core's tests: ASCII maps painted into a grid, a coin-flip sequence
// worked out from a seed, and races set up headless from scripted answers, the one set-up the
// tests, the benchmarks and the allocation test share.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/track_files.h"
#include "core/world.h"

struct Edition;
struct View;
struct Race;

namespace fixture {

using Grid = TileCode[gridSize + 1][gridSize + 1];

// Paints rows of text into the grid, the first character of the first row at (left, top):
// '.' road (0), '#' tree (10), '9' code 9, '-' code -1; a blank leaves the cell as it is.
void paintMap(Grid& grid, int left, int top, std::initializer_list<const char*> rows);

// Every cell of the grid road, every car parked at (0, 0): a clean world of the split
// screen edition for the move and driver tests.
void roadWorld();

// The coin flips randomBelow(2) gives from a seed: randSeed = randSeed * 134775813 + 1, and the
// flip is the top bit of the new seed.
struct Coins {
    std::uint32_t seed;
    int flip() {
        seed = seed * 134775813u + 1u;
        return static_cast<int>((static_cast<std::uint64_t>(seed) * 2u) >> 32);
    }
};

// randomBelow(n) of the same generator, for the expected random fill.
int expectedRandom(std::uint32_t& seed, int n);

// A race set up headless from the pictures and tracks of the current directory: every
// program-wide record reset for the edition, the dialogue reading these answer lines, randomize
// giving these seeds. The dialogue's prompts go to dialogue when it is given, else nowhere;
// never to the real stdout. No key is ever pressed.
void setUpHeadlessRace(const Edition& ed, const std::vector<std::string>& answers,
                       const std::vector<std::uint32_t>& seeds, std::string* dialogue = nullptr);

// A race set up headless in the current directory (a TempDir): fixture pictures for weather
// "o", "zakl.ort" holding defaultGrid, and, when named is given, the track "t.ort" chosen at
// the load prompt. Answers: players, "n", the track name, speed, "o". Returns what the
// dialogue wrote.
std::string setUpRaceWith(const Edition& ed, int players, int speed, const Track& defaultGrid, const Track* named);

// The same with the tracks already written and these answers; the seeds are 1234 and 5678.
std::string setUpRaceAnswering(const Edition& ed, const std::vector<std::string>& answers);

// The move and scroll of a view car's turn: the car on (x, y) moves one cell in heading unless
// the player move is refused, and its view scrolls when it moved. True when it moved.
bool moveAndScroll(std::int16_t& x, std::int16_t& y, int heading, const View& view);

// Runs passes; stops early (and returns false) when one of them was the last.
bool runPasses(int count);

// The trace line of the pass just run, without its line end: of the program's race, or of
// the race given.
std::string traceLine();
std::string traceLine(const Race& race);

}  // namespace fixture
