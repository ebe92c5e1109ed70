// SPDX-License-Identifier: GPL-3.0-or-later
// contactsheet: all pictures of a data folder on one PNG for looking at them together.
//   contactsheet DATADIR OUT.png
// Per weather (s, w, o, c) two rows of the eleven tiles in loading order (road, grass, sand,
// hlina, water2, jump, whole, tree, tree2, tree3, water1): each tile three times its size, then
// each tile repeated 3 x 3 at its own size to show the seams. Last row: the twelve cars, four
// times their size, player 1, player 2 and the computer, each north, east, south, west.
#include <cstdio>
#include <string>
#include <vector>

#include "core/picture_names.h"
#include "platform/png_file.h"
#include "tools/picture_text.h"
#include "tools/tool_help.h"

constexpr const char* usage =
    "usage: contactsheet DATADIR OUT.png\n"
    "Every picture of a data folder on one PNG: the tiles of each weather, then the cars.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const char* cars[] = {"car0",  "car2",  "car4",  "car6",  "car00", "car02",
                          "car04", "car06", "car10", "car12", "car14", "car16"};
    constexpr int cell = 128, pad = 4;
    const int width = 12 * cell, height = 9 * cell;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width * height), 8);
    auto load = [&](const std::string& name, Picture& p) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!readBinaryFile(dir + "/" + name, bytes) || !decodeKsp(bytes, 0, p, error)) {
            std::fprintf(stderr, "contactsheet: cannot read %s/%s\n", dir.c_str(), name.c_str());
            return false;
        }
        return true;
    };
    auto blit = [&](const Picture& p, int left, int top, int scale, int repeat) {
        for (int ry = 0; ry < repeat; ++ry)
            for (int rx = 0; rx < repeat; ++rx)
                for (int y = 0; y < p.size * scale; ++y)
                    for (int x = 0; x < p.size * scale; ++x) {
                        const int sx = left + rx * p.size * scale + x, sy = top + ry * p.size * scale + y;
                        if (sx < width && sy < height)
                            sheet[static_cast<std::size_t>(sy * width + sx)] = p.at(x / scale, y / scale);
                    }
    };
    int row = 0;
    for (const char* weather : {"s", "w", "o", "c"}) {
        for (int i = 0; i < 11; ++i) {
            Picture p;
            if (!load(std::string(weather) + tilePictures[i].name + ".ksp", p)) return 1;
            blit(p, i * cell + pad, row * cell + pad, 3, 1);
            blit(p, i * cell + pad, (row + 1) * cell + pad, 1, 3);
        }
        row += 2;
    }
    for (int i = 0; i < 12; ++i) {
        Picture p;
        if (!load(std::string(cars[i]) + ".ksp", p)) return 1;
        blit(p, i * cell + pad, row * cell + pad, 4, 1);
    }
    if (!writePng(argv[2], width, height, sheet.data())) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
