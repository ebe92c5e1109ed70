// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the 64 x 64 icon of the desktop entries from a car picture: the 30 x 30 picture in a
// square of 32 x 32, every pixel doubled both ways.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/png_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CAR.ksp ICON.png\n", argv[0]);
        return 2;
    }
    constexpr std::size_t side = 30;
    constexpr std::size_t square = 32;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> bytes(side * side);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "%s: cannot read %zu bytes of a car picture\n", argv[1], side * side);
        return 1;
    }
    // The frame around the picture takes the colour of its top-left corner, so the car stands
    // on its own background.
    std::vector<std::uint8_t> pixels(square * square, static_cast<std::uint8_t>(bytes[0] & 0x0F));
    // A picture file holds its columns one after another, each from top to bottom.
    for (std::size_t column = 0; column < side; ++column)
        for (std::size_t row = 0; row < side; ++row)
            pixels[(row + 1) * square + column + 1] = static_cast<std::uint8_t>(bytes[column * side + row] & 0x0F);
    if (!writePng(argv[2], static_cast<int>(square), static_cast<int>(square), pixels.data(), 2, 2)) {
        std::fprintf(stderr, "%s: cannot write the icon\n", argv[2]);
        return 1;
    }
    return 0;
}
