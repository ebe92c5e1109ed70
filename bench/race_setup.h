// SPDX-License-Identifier: GPL-3.0-or-later
// A headless race set up through the real dialogue, for the benchmarks and the allocation
// test: the answers, the seeds and the data folder come from here instead of a player.
#pragma once
#include <cstdint>
#include <string>

struct Edition;

// The folder the race reads its pictures and tracks from: the shipped game data when it has
// been built, else a temporary folder of the test kit's pictures and a square road track made here.
// Becomes the working directory; the temporary folder is removed at exit.
const std::string& enterDataFolder();
// True when enterDataFolder found the shipped data.
bool usingShippedData();

// Resets every program-wide record and runs the set-up for the edition with these answers
// (no yellow arrow, the track "zakl", weather "s"). No key is ever pressed.
void setUpHeadlessRace(const Edition& ed, int players, int speed);

// Bytes moved by getImage and putImage since the program started, a moveImage counting as the
// capture and put it replaces (counted by the wrappers the benchmark binaries are linked with).
struct DrawingCensus {
    std::uint64_t bytes;
    std::uint64_t calls;
};
extern DrawingCensus drawingCensus;
