// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files in the 16 colours: screenshots and the artists' picture converter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes colour numbers (0..15, width * height, row by row) as an RGB PNG in the default
// palette; each pixel becomes scaleX by scaleY pixels. Written as an output file (see
// output_file.h): returns false, with the reason in error, and leaves the old file on failure.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* pixels, int scaleX = 1,
              int scaleY = 1);
bool writePng(const std::string& path, int width, int height, const std::uint8_t* pixels, std::string& error,
              int scaleX = 1, int scaleY = 1);
// The bytes of such a PNG.
bool encodePng(int width, int height, const std::uint8_t* pixels, std::string& out, int scaleX = 1, int scaleY = 1);
// Reads a PNG whose every pixel is one of the 16 palette colours. Returns false, with a
// message in error, for any other picture.
bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& pixels, std::string& error);
// The visible part of the screen (640 x 480, or 640 x 200 in mode 0) as a PNG.
bool writeScreenshot(const std::string& path);
bool writeScreenshot(const std::string& path, std::string& error);
