// SPDX-License-Identifier: GPL-3.0-or-later
// A working directory ready for a headless race: the "s" tile pictures, the car pictures and
// an all-road "zakl.ort"; demo texts that answer the dialogue; the first trace line read back.
#pragma once
#include <ostream>
#include <string>
#include <vector>

// Where a car stands; its heading is only kept for messages, since the computer driver may
// already have turned a computer car by the end of the first pass.
struct CarAtStart {
    int x, y, heading;
    bool operator==(const CarAtStart& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& out, const CarAtStart& c);

// Writes the pictures and the default track into the working directory.
void writeRaceFiles();
// A demo answering 0 players, no arrow, this track name, speed 100 (so no car moves in the
// first pass) and weather s, with Esc in pass 2.
std::string raceDemo(const std::string& trackName);
// The cells of the four cars in the first line of a trace file.
std::vector<CarAtStart> firstPassCars(const std::string& traceFile);
// The default placement, cars 1 to 4.
extern const std::vector<CarAtStart> defaultPlacement;
