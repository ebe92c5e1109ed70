// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics surface: a 16-colour indexed screen in the manner of BGI. Every drawing of the
// game goes through these calls, so the headless surface shows exactly what the window shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// A captured picture: a 4-byte header (width, height as little-endian 16-bit words) followed
// by width * height colour bytes, row by row. Allocated once with imageSize bytes.
struct PictureBuffer {
    std::vector<std::uint8_t> bytes;
};

// Memory for the surface's pixels that starts on a 64-byte cache line, so the rows of both views
// start on a line and the scroll's aligned stores fill whole lines. A block as large as the
// screen from plain new starts 16 bytes into a page here, and the scroll ran a tenth slower.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t alignment{64};
    CacheLineAllocator() = default;
    template <class U>
    explicit CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, alignment); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};
using PixelStore = std::vector<std::uint8_t, CacheLineAllocator<std::uint8_t>>;

struct Surface {
    int width = 0;             // pixels across
    int height = 0;            // visible rows: 480 in the detected mode, 200 in mode 0
    int rows = 0;              // rows with storage; mode 0 keeps a 40-row hidden strip below the screen
    PixelStore pixels;         // rows * width colour numbers 0..15
    std::uint8_t colour = 15;  // drawing colour of drawLine
    bool graphicsOn = false;
    bool changed = false;   // set by every drawing call, cleared when presented
    bool textMode = false;  // the window shows the text screen while graphics are off
};

extern Surface screen;

constexpr int detectedWidth = 640;
constexpr int detectedHeight = 480;
constexpr int modeZeroHeight = 200;
constexpr int hiddenStripRows = 40;

// Autodetects the 640 x 480 16-colour mode: opens the window (or the off-screen surface when
// the program runs headless) and clears the screen to colour 0.
void initGraph();
// Back to the text console: the window closes, or, in the text mode, shows the text screen
// again, cleared as the switch back to the text mode cleared it.
void closeGraph();
// The console moves into the open window: the surface becomes the 640 x 400 text screen (80 x
// 25 cells of 8 x 16), drawn from the text screen, and stays so whenever graphics are off.
void enterTextMode();
// Mode 0 is 640 x 200 with a hidden strip of 40 rows below it; the switch clears the screen and
// resets the drawing settings to their defaults.
void setGraphMode(int mode);

// Bytes a PictureBuffer needs to hold the inclusive rectangle (x1, y1)-(x2, y2).
int imageSize(int x1, int y1, int x2, int y2);
// Captures the inclusive rectangle into buf; pixels outside the surface read as colour 0.
void getImage(int x1, int y1, int x2, int y2, PictureBuffer& buf);
// Puts a captured picture with its top-left corner at (x, y) in copy mode, clipped to the surface.
void putImage(int x, int y, const PictureBuffer& buf);
// Moves the inclusive rectangle (x1, y1)-(x2, y2) so that its top-left corner lands on (toX, toY),
// leaving the surface exactly as getImage of the rectangle followed by putImage at (toX, toY)
// would, but touching every pixel once and needing no buffer: the rows are taken in the order
// in which none is overwritten before it has been read.
void moveImage(int x1, int y1, int x2, int y2, int toX, int toY);
// The same for a caller that draws over the columns the part uncovers at once (the scroll's
// new column): on the destination rows those columns may be left with any colours. A part
// that with its destination spans whole rows then moves as one run of bytes, rows and the
// gaps between them together, faster than row by row.
void moveImageOver(int x1, int y1, int x2, int y2, int toX, int toY);
// A colour above 15 uses its low four bits, as the hardware does.
void putPixel(int x, int y, int colour);
int getPixel(int x, int y);
void drawLine(int x1, int y1, int x2, int y2);
void setColor(int colour);
void setLineStyle(int style, int pattern, int thickness);

// Resets the surface to the state before initGraph (tests).
void resetGraphics();

// What is drawn over the surface for the eyes alone (a ghost car): over a copy, for the window,
// the page and the screenshots, so that the surface, which the race captures and puts back,
// never holds it. The overlay paints into the copy's rows * width colour numbers.
using SurfaceOverlay = void (*)(std::uint8_t* pixels, int width, int rows);
// Sets the overlay (nullptr: none, the surface shown as it is); the surface counts as changed.
void setSurfaceOverlay(SurfaceOverlay overlay);
// The pixels to show: the surface's own, or with an overlay the copy with it drawn over them.
const std::uint8_t* shownPixels();
