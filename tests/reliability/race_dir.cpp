// SPDX-License-Identifier: GPL-3.0-or-later
// Race directory helpers.
#include "reliability/race_dir.h"

#include <fstream>
#include <sstream>

#include "support/fixtures.h"

// Prepares the input of a race test and reads its first pass back as cells. A caller writes the
// files, gives raceDemo's text to the program and can compare firstPassCars with this list, where
// == ignores the heading.
const std::vector<CarAtStart> defaultPlacement = {{54, 53, 0}, {55, 53, 8}, {56, 53, 5}, {57, 53, 5}};

std::ostream& operator<<(std::ostream& out, const CarAtStart& c) {
    return out << c.x << "," << c.y << " heading " << c.heading;
}

void writeRaceFiles() {
    writeFixtureTiles('s');
    writeFixtureCars();
    writeTrack("zakl.ort", uniformTrack(0));
}

std::string raceDemo(const std::string& trackName) {
    return "demo 1\nseeds 1 2\nanswer 0\nanswer n\nanswer " + trackName + "\nanswer 100\nanswer s\nkeys 2 27\n";
}

// The line's first word is dropped and each later one split at its commas: "54,53,0" gives x 54, y
// 53, heading 0. A missing or empty file yields no cars.
std::vector<CarAtStart> firstPassCars(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::string pass;
    words >> pass;
    std::vector<CarAtStart> cars;
    std::string car;
    while (words >> car) {
        CarAtStart c{};
        char comma;
        std::istringstream fields(car);
        fields >> c.x >> comma >> c.y >> comma >> c.heading;
        cars.push_back(c);
    }
    return cars;
}
