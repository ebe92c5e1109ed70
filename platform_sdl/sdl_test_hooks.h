// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests look at and do to the SDL window; the game itself never calls these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool sdlWindowOpen();
bool sdlFullscreen();
std::string sdlWindowTitle();
void sdlResizeWindow(int width, int height);
// Renders the surface as a present does and reads the output back, 0xRRGGBB per pixel.
std::vector<std::uint32_t> sdlCaptureOutput(int& width, int& height);

// Where the picture goes in an output of the given size: the surface scaled to a 4:3 picture
// as large as fits, centred between black bars; and the whole multiples of the surface that
// the sharp nearest-neighbour step scales to before the smooth step down to the picture.
struct PictureLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int multipleX = 1;
    int multipleY = 1;
};
PictureLayout pictureLayout(int outputWidth, int outputHeight, int surfaceWidth, int surfaceHeight);
