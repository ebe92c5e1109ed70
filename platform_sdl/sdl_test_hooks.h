// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests look at and do to the SDL window; the game itself never calls these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture_scaler.h"

bool sdlWindowOpen();
bool sdlFullscreen();
std::string sdlWindowTitle();
void sdlResizeWindow(int width, int height);
// The window's size as SDL has it (after the largest size has been applied).
void sdlWindowSize(int& width, int& height);
// Draws the whole picture as a present does and reads the output back, 0xRRGGBB per pixel.
std::vector<std::uint32_t> sdlCaptureOutput(int& width, int& height);
// Whether the picture is drawn by the processor straight into the window's own surface (no
// graphics card), rather than through a renderer.
bool sdlDrawsInWindowSurface();
