// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' headless race, for the benchmarks and the allocation test: the test kit's
// set-up (fixture::setUpHeadlessRace) with the data folder, the answers and the seeds chosen
// here, and the census of the bytes the picture calls move.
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

// Enters the data folder and sets up a headless race of the edition with these answers (no
// yellow arrow, the track "zakl", weather "s") and the seeds 12345 and 67890. Its prompts are
// not written anywhere.
void setUpBenchmarkRace(const Edition& ed, int players, int speed);

// Bytes written by getImage, putImage and moveImage since the program started, each byte once
// (counted by the wrappers the benchmark binaries are linked with).
struct DrawingCensus {
    std::uint64_t bytes;
    std::uint64_t calls;
};
extern DrawingCensus drawingCensus;
