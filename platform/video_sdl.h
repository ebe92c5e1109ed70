// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window backend: the only file of the game that talks to SDL. It shows the indexed
// surface in a resizable window, turns key and gamepad events into keyboard buffer codes and
// takes the F12 screenshots. video.cpp calls it only when the program runs in a window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void sdlSetProgramName(const std::string& name);
// Opens the window, or ends the program with exit code 4 when no window can be had.
void sdlOpenWindow();
void sdlCloseWindow();
// The surface changed its height (mode 0): the window keeps its size, the picture its 4:3.
void sdlModeChanged();
// Presents the surface when it changed, or the window needs it (resized, exposed).
void sdlPresent();
void sdlPumpEvents();
// Waits for an event, pumps, and hands the waiting reader the next key.
void sdlWaitEvents(int ms);
// Moves the next key received into the keyboard buffer when that is empty.
bool sdlDeliverKey();
void sdlShowStanding(const std::string& text);
// The display's refresh rate in Hz, 60 when the display does not say.
int sdlRefreshRate();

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

// The visible rows of the surface stretched to the 4:3 picture (640 x 480 for both modes),
// each picture row a copy of the surface row it falls on: the F12 screenshot's pixels.
std::vector<std::uint8_t> screenshotPixels(int& width, int& height);
// "duorace-2026-12-22-183000.png" for that local time.
std::string screenshotFileName(const std::string& program, std::int64_t unixTime);

// For the tests: the window's state and what it shows.
bool sdlWindowOpen();
bool sdlFullscreen();
std::string sdlWindowTitle();
void sdlResizeWindow(int width, int height);
// Renders the surface as a present does and reads the output back, 0xRRGGBB per pixel.
std::vector<std::uint32_t> sdlCaptureOutput(int& width, int& height);
