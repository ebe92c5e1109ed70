// SPDX-License-Identifier: GPL-3.0-or-later
// The laps in full screen, where the window title cannot be seen: the standing is drawn by the
// presenter beside the 4:3 picture, in the black bars, or, where the output has none (a 4:3
// display), in a thin strip over the picture's bottom edge that Tab hides and shows. It goes
// into the window's output only: never into the game's screen, its screenshots or its traces.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture_scaler.h"

struct StandingOverlay {
    std::vector<std::string> lines;  // empty: nothing to draw
    int x = 0;                       // top left of the first line's cells
    int y = 0;
    int scale = 1;           // each font pixel as scale x scale output pixels
    int boxX = 0, boxY = 0;  // the black box the text is drawn on (the strip, or the text's own)
    int boxWidth = 0, boxHeight = 0;
    bool strip = false;
};

// Where the standing goes in an output of the given size around the picture. The standing is
// the race's ("1: 2 laps  2: 1  3: 3  4: 0"); a program name before a dash is left out.
StandingOverlay standingOverlay(int outputWidth, int outputHeight, const PictureLayout& picture,
                                const std::string& standing, bool stripShown);
// Draws it with the console font, light grey on black, and adds the rows written.
void drawStandingOverlay(const StandingOverlay& o, const OutputPixels& out, std::uint32_t foreground,
                         std::uint32_t background, std::vector<RowSpan>& written);
