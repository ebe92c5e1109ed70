// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a program's icon from its car pictures: an RGBA PNG of the size asked for, the cars
// drawn with the game's colours on a transparent ground (a car picture's own ground, the
// colour of its corner, is left out). One car fills the icon; two cars, the first player's
// over the second's, go corner to corner.
//   make_icon SIZE ICON.png CAR.ksp [CAR.ksp]
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/palette.h"

namespace {

constexpr int side = 30;

struct Car {
    std::array<std::uint8_t, side * side> colour{};  // row by row
    std::uint8_t ground = 0;
};

bool readCar(const char* path, Car& car) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, side * side> bytes{};
    if (!in.read(bytes.data(), bytes.size())) return false;
    // A picture file holds its columns one after another, each from top to bottom.
    for (int column = 0; column < side; ++column)
        for (int row = 0; row < side; ++row)
            car.colour[row * side + column] = static_cast<std::uint8_t>(bytes[column * side + row] & 0x0F);
    car.ground = car.colour[0];
    return true;
}

// Draws the car into the square of the icon at (left, top) of that side, nearest pixel.
void draw(const Car& car, int left, int top, int square, int size, std::vector<std::uint8_t>& rgba) {
    for (int y = 0; y < square; ++y)
        for (int x = 0; x < square; ++x) {
            const std::uint8_t c = car.colour[(y * side / square) * side + x * side / square];
            if (c == car.ground || left + x >= size || top + y >= size) continue;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(top + y) * size + left + x) * 4];
            p[0] = defaultPalette[c].r;
            p[1] = defaultPalette[c].g;
            p[2] = defaultPalette[c].b;
            p[3] = 255;
        }
}

bool writeRgba(const char* path, int size, const std::vector<std::uint8_t>& rgba) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* usage = "usage: make_icon SIZE ICON.png CAR.ksp [CAR.ksp]\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const int size = argc >= 4 ? std::atoi(argv[1]) : 0;
    if (argc < 4 || argc > 5 || size < 16 || size > 512) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::vector<Car> cars(static_cast<std::size_t>(argc - 3));
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (!readCar(argv[3 + i], cars[i])) {
            std::fprintf(stderr, "%s: cannot read %d bytes of a car picture\n", argv[3 + i], side * side);
            return 1;
        }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    if (cars.size() == 1) {
        draw(cars[0], 0, 0, size, size, rgba);
    } else {
        const int square = size * 3 / 4;
        draw(cars[1], size - square, size - square, square, size, rgba);
        draw(cars[0], 0, 0, square, size, rgba);
    }
    if (!writeRgba(argv[2], size, rgba)) {
        std::fprintf(stderr, "%s: cannot write the icon\n", argv[2]);
        return 1;
    }
    return 0;
}
