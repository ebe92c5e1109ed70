// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as text (one hex digit a pixel, rows top to bottom) and as .ksp files (raw colour
// bytes, column by column), with the conversions and quarter turns between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A square picture in reading order: pixels[row * size + column], colours 0..15.
struct Picture {
    int size = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int column, int row) const { return pixels[static_cast<std::size_t>(row * size + column)]; }
};

// Parses a text picture: N lines of N hex digits (N 30 or 40); blank lines and lines starting
// with '#' are skipped. Returns false with "line L: ..." in error.
bool parsePictureText(const std::string& text, Picture& picture, std::string& error);
std::string formatPictureText(const Picture& picture);

// A .ksp file is N x N bytes with no header: the size follows from the length (900 -> 30,
// 1,600 -> 40) unless forcedSize is given; longer files keep their first N x N bytes.
bool decodeKsp(const std::vector<std::uint8_t>& bytes, int forcedSize, Picture& picture, std::string& error);
std::vector<std::uint8_t> encodeKsp(const Picture& picture);

// The picture turned clockwise by quarterTurns quarter turns (north-facing art becomes east,
// south and west with 1, 2 and 3).
Picture rotateClockwise(const Picture& picture, int quarterTurns);

bool readBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes);
bool writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool readTextFile(const std::string& path, std::string& text);
bool writeTextFile(const std::string& path, const std::string& text);
