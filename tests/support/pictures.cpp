// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture pictures.
#include "support/pictures.h"

#include <string>
#include <vector>

#include "support/files.h"

// The mask keeps the index inside the table for any code: 16 reads entry 0 and -1 entry 15. No
// entry is 15, the colour kept for the marked column.
std::uint8_t fixtureTileColour(int code) {
    static const std::uint8_t colours[16] = {8, 2, 14, 6, 9, 7, 0, 0, 0, 0, 10, 1, 0, 3, 5, 0};
    return colours[code & 15];
}

void writeFixtureTiles(char weather) {
    for (const TilePicture& t : tilePictures) {
        std::vector<std::uint8_t> b(1600, fixtureTileColour(t.code));
        for (int i = 0; i < 40; ++i) b[static_cast<std::size_t>(i)] = 15;
        writeFile(std::string(1, weather) + t.name + ".ksp", b);
    }
}

std::uint8_t fixtureCarColour(int set) {
    static const std::uint8_t colours[4] = {0, 4, 1, 12};
    return colours[set & 3];
}

// Pixels are column-major, i the column and j the row, so (25, 0) is byte 750. Headings go in
// steps of 2, which gives four pictures to each of the three sets.
void writeFixtureCars() {
    for (int set = 1; set <= 3; ++set) {
        for (int h = 0; h <= 6; h += 2) {
            std::vector<std::uint8_t> b(900, fixtureCarColour(set));
            for (int i = 0; i < 30; ++i)
                for (int j = 0; j < 30; ++j) {
                    const bool front =
                        (h == 0 && j < 5) || (h == 2 && i >= 25) || (h == 4 && j >= 25) || (h == 6 && i < 5);
                    if (front) b[static_cast<std::size_t>(i * 30 + j)] = 15;
                }
            writeFile(std::string(carPicturePrefixes[set - 1]) + std::to_string(h) + ".ksp", b);
        }
    }
}
