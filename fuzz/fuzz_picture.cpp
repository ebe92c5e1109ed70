// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the picture reader: the input's first three bytes choose the edition, the kind of
// picture and where it is painted (also partly or wholly off the screen); the rest is the
// picture file. Every painted pixel must show the low four bits of its file byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/pictures.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "fuzz/fuzz_support.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    enterFuzzDirectory();
    const std::uint8_t choice = data[0];
    const Edition& ed = (choice & 1) ? wideEdition : splitEdition;
    const bool tile = (choice & 2) != 0;
    const int n = tile ? 40 : 30;
    const std::uint8_t* file = data + 3;
    const std::size_t fileSize = size - 3;
    // A file shorter than one picture ends the program with run-time error 100; the
    // end-to-end tests cover that way out.
    if (fileSize < static_cast<std::size_t>(n * n)) return 0;

    int x, y;
    if (choice & 4) {
        const ScreenPoint p = tile ? ed.tileStaging[data[1] % 11] : ed.carStaging[data[1] % 12];
        x = p.x;
        y = p.y;
    } else {
        x = static_cast<std::int8_t>(data[1]) * 6;
        y = static_cast<std::int8_t>(data[2]) * 4;
    }

    resetForFuzz(ed);
    initGraph();
    const std::string name = tile ? "sfz.ksp" : "fz.ksp";
    writeBytes(name, file, fileSize);
    if (tile)
        loadTilePicture(x, y, name);
    else
        loadCarPicture(x, y, name);

    const int w = ed.pixelWidth;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int d = 0; d < w; ++d) {
                const int px = x + w * i + d;
                const int py = y + j;
                if (px < 0 || py < 0 || px >= screen.width || py >= screen.rows) continue;
                if (getPixel(px, py) != (file[i * n + j] & 15)) fuzzFault("a painted pixel differs from its file byte");
            }
    return 0;
}
