// SPDX-License-Identifier: GPL-3.0-or-later
// The indexed surface and its BGI-style drawing calls; clipping is written once, here.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/block_move.h"
#include "platform/row_copy.h"
#include "platform/runtime_error.h"
#include "platform/text_screen.h"

Surface screen;

namespace {

void allocateSurface(int width, int height, int rows) {
    screen.width = width;
    screen.height = height;
    screen.rows = rows;
    screen.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
    screen.colour = 15;
    screen.changed = true;
}

int pictureWidth(const PictureBuffer& buf) { return buf.bytes[0] | (buf.bytes[1] << 8); }
int pictureHeight(const PictureBuffer& buf) { return buf.bytes[2] | (buf.bytes[3] << 8); }

}  // namespace

void initGraph() {
    allocateSurface(detectedWidth, detectedHeight, detectedHeight);
    screen.graphicsOn = true;
    // In the text mode the window is open already: it only changes its mode.
    if (screen.textMode) {
        backendModeChanged();
    } else {
        backendOpen();
    }
}

void closeGraph() {
    if (!screen.graphicsOn) return;
    screen.graphicsOn = false;
    if (screen.textMode) {
        enterTextMode();
    } else {
        backendClose();
    }
}

void enterTextMode() {
    screen.textMode = true;
    screen.graphicsOn = false;
    allocateSurface(textScreenWidth, textScreenHeight, textScreenHeight);
    resetTextScreen();
    drawTextScreen(screen, true);
    backendModeChanged();
}

void setGraphMode(int mode) {
    if (mode == 0) {
        allocateSurface(detectedWidth, modeZeroHeight, modeZeroHeight + hiddenStripRows);
    } else {
        allocateSurface(detectedWidth, detectedHeight, detectedHeight);
    }
    backendModeChanged();
}

int imageSize(int x1, int y1, int x2, int y2) {
    const int w = std::abs(x2 - x1) + 1;
    const int h = std::abs(y2 - y1) + 1;
    return 4 + w * h;
}

void getImage(int x1, int y1, int x2, int y2, PictureBuffer& buf) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    const std::size_t need = 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (w > 0xFFFF || h > 0xFFFF || buf.bytes.size() < need) {
        fatalError(70, "getImage: picture buffer too small for the captured rectangle");
    }
    buf.bytes[0] = static_cast<std::uint8_t>(w & 0xFF);
    buf.bytes[1] = static_cast<std::uint8_t>(w >> 8);
    buf.bytes[2] = static_cast<std::uint8_t>(h & 0xFF);
    buf.bytes[3] = static_cast<std::uint8_t>(h >> 8);
    std::uint8_t* out = buf.bytes.data() + 4;
    // Wholly on the surface, as a car's backdrop is: one loop without the clipping.
    if (x1 >= 0 && x2 < screen.width && y1 >= 0 && y2 < screen.rows) {
        copyRows(out, w,
                 screen.pixels.data() + static_cast<std::size_t>(y1) * static_cast<std::size_t>(screen.width) +
                     static_cast<std::size_t>(x1),
                 screen.width, static_cast<std::size_t>(w), h);
        return;
    }
    for (int row = 0; row < h; ++row) {
        const int sy = y1 + row;
        std::uint8_t* dst = out + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
        if (sy < 0 || sy >= screen.rows) {
            std::memset(dst, 0, static_cast<std::size_t>(w));
            continue;
        }
        const int from = std::max(x1, 0);
        const int to = std::min(x2, screen.width - 1);
        if (from > to) {
            std::memset(dst, 0, static_cast<std::size_t>(w));
            continue;
        }
        if (from > x1) std::memset(dst, 0, static_cast<std::size_t>(from - x1));
        copyRow(dst + (from - x1),
                screen.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(screen.width) +
                    static_cast<std::size_t>(from),
                static_cast<std::size_t>(to - from + 1));
        if (to < x2) std::memset(dst + (to - x1 + 1), 0, static_cast<std::size_t>(x2 - to));
    }
}

void putImage(int x, int y, const PictureBuffer& buf) {
    if (buf.bytes.size() < 4) return;
    const int w = pictureWidth(buf);
    const int h = pictureHeight(buf);
    if (buf.bytes.size() < 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
    const int from = std::max(x, 0);
    const int to = std::min(x + w - 1, screen.width - 1);
    if (from > to) return;
    const std::uint8_t* in = buf.bytes.data() + 4;
    screen.changed = true;
    // Wholly on the surface, as every tile of a view is: one loop without the clipping.
    if (from == x && to == x + w - 1 && y >= 0 && y + h <= screen.rows) {
        copyRows(screen.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) +
                     static_cast<std::size_t>(x),
                 screen.width, in, w, static_cast<std::size_t>(w), h);
        return;
    }
    for (int row = 0; row < h; ++row) {
        const int sy = y + row;
        if (sy < 0) continue;
        if (sy >= screen.rows) break;
        copyRow(screen.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(screen.width) +
                    static_cast<std::size_t>(from),
                in + static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(from - x),
                static_cast<std::size_t>(to - from + 1));
    }
}

void moveImage(int x1, int y1, int x2, int y2, int toX, int toY) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    // The destination columns that lie on the surface, and the part of them whose source
    // column does too; the rest of the destination row reads as colour 0, as getImage gives
    // for pixels outside the surface.
    const int from = std::max(toX, 0);
    const int to = std::min(toX + w - 1, screen.width - 1);
    if (from > to || h <= 0) return;
    const int dx = toX - x1;
    const int copyFrom = std::max(from, dx);
    const int copyTo = std::min(to, screen.width - 1 + dx);
    const auto width = static_cast<std::ptrdiff_t>(screen.width);
    std::uint8_t* const pixels = screen.pixels.data();
    screen.changed = true;
    // Moving down, the bottom row goes first; moving up or sideways, the top row.
    const bool bottomUp = toY > y1;
    // The scroll's case: every row on the surface, moved to another row (in this order no row
    // is overwritten before it has been read) or within itself.
    if (copyFrom == from && copyTo == to && y1 >= 0 && toY >= 0 && y2 < screen.rows && toY + h <= screen.rows) {
        const auto n = static_cast<std::size_t>(copyTo - copyFrom + 1);
        if (toY == y1) {
            shiftRows(pixels + toY * width + copyFrom, pixels + y1 * width + (copyFrom - dx), width, n, h);
            return;
        }
        const int d = std::abs(toY - y1);
        const int first = bottomUp ? h - 1 : 0;
        moveRowChains(pixels + (toY + first) * width + copyFrom, pixels + (y1 + first) * width + (copyFrom - dx),
                      bottomUp ? -width : width, d, n, h);
        return;
    }
    for (int i = 0; i < h; ++i) {
        const int row = bottomUp ? h - 1 - i : i;
        const int dy = toY + row;
        if (dy < 0 || dy >= screen.rows) continue;
        std::uint8_t* dst = pixels + dy * width;
        const int sy = y1 + row;
        if (sy < 0 || sy >= screen.rows || copyFrom > copyTo) {
            std::memset(dst + from, 0, static_cast<std::size_t>(to - from + 1));
            continue;
        }
        // A row moved sideways within itself overlaps its source: memmove reads it first.
        std::memmove(dst + copyFrom, pixels + sy * width + (copyFrom - dx),
                     static_cast<std::size_t>(copyTo - copyFrom + 1));
        if (copyFrom > from) std::memset(dst + from, 0, static_cast<std::size_t>(copyFrom - from));
        if (copyTo < to) std::memset(dst + copyTo + 1, 0, static_cast<std::size_t>(to - copyTo));
    }
}

void moveImageOver(int x1, int y1, int x2, int y2, int toX, int toY) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    // From the part's first pixel to its last, and from its destination's first to its last,
    // lie the rows and, between them, only columns the part uncovers.
    if (std::min(x1, toX) == 0 && std::max(x2, toX + w - 1) == screen.width - 1 && y1 >= 0 && toY >= 0 &&
        y2 < screen.rows && toY + h <= screen.rows) {
        const auto width = static_cast<std::size_t>(screen.width);
        std::uint8_t* const pixels = screen.pixels.data();
        screen.changed = true;
        moveBytes(pixels + static_cast<std::size_t>(toY) * width + static_cast<std::size_t>(toX),
                  pixels + static_cast<std::size_t>(y1) * width + static_cast<std::size_t>(x1),
                  static_cast<std::size_t>(h - 1) * width + static_cast<std::size_t>(w));
        return;
    }
    moveImage(x1, y1, x2, y2, toX, toY);
}

void putPixel(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.rows) return;
    screen.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(colour & 0x0F);
    screen.changed = true;
}

int getPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.rows) return 0;
    return screen
        .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) + static_cast<std::size_t>(x)];
}

// Bresenham's line, both end points included; every pixel goes through the clipped putPixel.
void drawLine(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        putPixel(x1, y1, screen.colour);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void setColor(int colour) { screen.colour = static_cast<std::uint8_t>(colour & 0x0F); }

// Only the solid, one-pixel style exists on this surface; the call is kept for the set-up's order.
void setLineStyle(int, int, int) {}

namespace {

SurfaceOverlay overlay = nullptr;
std::vector<std::uint8_t> overlaid;

}  // namespace

void resetGraphics() {
    screen = Surface{};
    overlay = nullptr;
}

void setSurfaceOverlay(SurfaceOverlay o) {
    overlay = o;
    screen.changed = true;
}

const std::uint8_t* shownPixels() {
    // Never over the text screen, which is drawn into the surface while graphics are off.
    if (!overlay || screen.pixels.empty() || (screen.textMode && !screen.graphicsOn)) return screen.pixels.data();
    overlaid.assign(screen.pixels.begin(), screen.pixels.end());
    overlay(overlaid.data(), screen.width, screen.rows);
    return overlaid.data();
}
