// SPDX-License-Identifier: GPL-3.0-or-later
// The standing's place around the picture and its drawing with the console font.
#include "platform_sdl/standing_overlay.h"

#include <algorithm>

#include "platform/console_font.h"

namespace {

// Places a one-race standing in the free space around the picture, then paints it into the
// output's pixels. standingOverlay strips the name, splits the rest into entries and tries the bar
// below, then the bar on the left, then a strip over the picture; its result carries the lines,
// scale and box. drawStandingOverlay takes that result, fills the box, sets the glyph pixels over
// it and reports the rows touched. Empty lines are the signal between the two that nothing is to
// be drawn.
constexpr int largestScale = 3;

// "duorace — 1: 2 laps  2: 1" without the name: what follows the dash, else all of it.
std::string lapsOf(const std::string& standing) {
    const std::string dash = "\u2014 ";
    const std::size_t at = standing.find(dash);
    return at == std::string::npos ? standing : standing.substr(at + dash.size());
}

// Each car's entry of the standing, split at its double blanks.
std::vector<std::string> entriesOf(const std::string& laps) {
    std::vector<std::string> entries;
    // An entry is pushed before the end is tested, so text without a double blank comes back
    // whole: "1: 2 laps  2: 1" gives "1: 2 laps" and "2: 1".
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = laps.find("  ", from);
        entries.push_back(laps.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return entries;
}

// Width in pixels at scale 1, counting one glyph per byte, as the drawing does; callers multiply
// by the scale.
int widest(const std::vector<std::string>& lines) {
    std::size_t w = 0;
    for (const std::string& l : lines) w = std::max(w, l.size());
    return static_cast<int>(w) * glyphWidth;
}

}  // namespace

StandingOverlay standingOverlay(int outputWidth, int outputHeight, const PictureLayout& picture,
                                const std::string& standing, bool stripShown) {
    StandingOverlay o;
    const std::string laps = lapsOf(standing);
    if (laps.empty() || picture.width <= 0) return o;
    const int below = outputHeight - (picture.y + picture.height);
    const int beside = picture.x;
    const int oneLine = static_cast<int>(laps.size()) * glyphWidth;
    const std::vector<std::string> entries = entriesOf(laps);
    // Both divisions for the scale give at least 1 here, and the smaller wins: room for 2 rows and
    // 4 line widths gives 2.
    if (below >= glyphHeight && oneLine <= outputWidth) {
        // The bar below the picture: one line, centred, as large as the bar holds.
        o.scale = std::clamp(std::min(below / glyphHeight, outputWidth / oneLine), 1, largestScale);
        o.lines = {laps};
        o.x = (outputWidth - oneLine * o.scale) / 2;
        o.y = picture.y + picture.height + (below - glyphHeight * o.scale) / 2;
    } else if (beside >= widest(entries) + 2 * glyphWidth) {
        // The bar on the left: a car a line, from the top.
        o.scale = std::clamp(beside / (widest(entries) + 2 * glyphWidth), 1, largestScale);
        o.lines = entries;
        // The scale was taken with two spare glyph columns, so at least one scaled column stays
        // free on each side.
        o.x = (beside - widest(entries) * o.scale) / 2;
        o.y = picture.y + glyphHeight * o.scale;
    } else {
        // Returning with no lines makes the drawing do nothing while the strip is hidden.
        if (!stripShown) return o;
        // No bars: a strip of one text row over the picture's bottom edge.
        o.strip = true;
        o.lines = {laps};
        o.x = picture.x + glyphWidth;
        o.y = picture.y + picture.height - glyphHeight;
        o.boxX = picture.x;
        o.boxY = o.y;
        o.boxWidth = picture.width;
        o.boxHeight = glyphHeight;
        // Leaves before the common box below, which would shrink the strip's box from the
        // picture's width to the text's.
        return o;
    }
    o.boxX = o.x;
    o.boxY = o.y;
    o.boxWidth = widest(o.lines) * o.scale;
    o.boxHeight = static_cast<int>(o.lines.size()) * glyphHeight * o.scale;
    return o;
}

void drawStandingOverlay(const StandingOverlay& o, const OutputPixels& out, std::uint32_t foreground,
                         std::uint32_t background, std::vector<RowSpan>& written) {
    if (o.lines.empty()) return;
    const int top = std::max(0, o.boxY);
    // The last row is inclusive, whereas the right edge is one past the last column.
    const int bottom = std::min(out.height, o.boxY + o.boxHeight) - 1;
    const int left = std::max(0, o.boxX);
    const int right = std::min(out.width, o.boxX + o.boxWidth);
    for (int y = top; y <= bottom; ++y)
        std::fill(out.pixels + y * out.pitch + left, out.pixels + y * out.pitch + right, background);
    for (std::size_t line = 0; line < o.lines.size(); ++line) {
        const std::string& text = o.lines[line];
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Plain char may be signed; without the cast, bytes above 127 could index before the
            // table.
            const Glyph& g = consoleFont[static_cast<unsigned char>(text[i])];
            for (int gy = 0; gy < glyphHeight; ++gy)
                for (int gx = 0; gx < glyphWidth; ++gx) {
                    // The highest bit is the glyph's leftmost pixel; clear bits keep the
                    // background.
                    if ((g[static_cast<std::size_t>(gy)] & (0x80 >> gx)) == 0) continue;
                    for (int sy = 0; sy < o.scale; ++sy)
                        for (int sx = 0; sx < o.scale; ++sx) {
                            const int x = o.x + (static_cast<int>(i) * glyphWidth + gx) * o.scale + sx;
                            const int y = o.y + (static_cast<int>(line) * glyphHeight + gy) * o.scale + sy;
                            // Only the box was clipped above, so each text pixel is tested too.
                            if (x >= 0 && x < out.width && y >= 0 && y < out.height)
                                out.pixels[static_cast<std::size_t>(y) * out.pitch + static_cast<std::size_t>(x)] =
                                    foreground;
                        }
                }
        }
    }
    if (bottom >= top) written.push_back({top, bottom});
}
