// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the tile and car pictures through the staging area of the screen.
#include "display/pictures.h"

#include <cstdint>

#include "core/picture_names.h"
#include "platform/files.h"

// Turns raw picture files into image buffers: a file's bytes are plotted as screen pixels at a
// staging position, and getImage then captures that rectangle into the shared pictures object.
// Sizes, staging positions and pixel width come from the current edition, so it must be set before
// tiles are allocated or pictures loaded. loadPictures allocates the car buffers itself but leaves
// the tile buffers to allocateTileBuffers.
Pictures pictures;

namespace {

constexpr int tileSide = 40;
constexpr int carSide = 30;

// The work buffer holds 40 x 40 bytes, so n must not exceed tileSide. Byte i * n + j is column i,
// row j: with n = 40, byte 41 lands in column 1, row 1, which at pixel width 2 fills x + 2 and x +
// 3.
void paintPicture(int x, int y, const std::string& fileName, int n) {
    std::uint8_t work[tileSide * tileSide];
    TypedFile file;
    fileOpen(file, fileName, n * n, true);
    fileRead(file, work);
    fileClose(file);
    const int w = edition->pixelWidth;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int d = 0; d < w; ++d) putPixel(x + w * i + d, y + j, work[i * n + j]);
        }
    }
}

// Our picture for a tile code that has none: a magenta cross on black inside a magenta
// frame, so a track author sees at once that the cell holds a code without a picture.
void makeNoTilePicture(PictureBuffer& buf) {
    const int w = tileSide * edition->pixelWidth;
    const int h = tileSide;
    buf.bytes.assign(4 + static_cast<std::size_t>(w * h), 0);
    // Width and height are 16-bit, low byte first; at most 80 here, they leave the high bytes
    // zero.
    buf.bytes[0] = static_cast<std::uint8_t>(w);
    buf.bytes[2] = static_cast<std::uint8_t>(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = x / edition->pixelWidth;
            const bool frame = px < 2 || px >= tileSide - 2 || y < 2 || y >= h - 2;
            // Each diagonal is two pixels thick: row 10 colours columns 9 and 10, and 28 and 29.
            const bool cross = px == y || px + 1 == y || px == tileSide - 1 - y || px + 1 == tileSide - 1 - y;
            buf.bytes[4 + static_cast<std::size_t>(y * w + x)] = frame || cross ? 13 : 0;
        }
    }
}

}  // namespace

void resetPictures() { pictures = Pictures{}; }

void allocatePicture(PictureBuffer& buf, const ScreenRect& r) {
    buf.bytes.assign(static_cast<std::size_t>(imageSize(r.x1, r.y1, r.x2, r.y2)), 0);
}

void allocateTileBuffers() {
    for (int code = 0; code < 16; ++code) {
        const bool hasPicture = code <= 5 || (code >= 10 && code <= 14);
        // Codes 6 to 9 and 15 have no picture file.
        if (!hasPicture && !edition->allocateAllTileBuffers) continue;
        allocatePicture(pictures.tileImages[code], edition->tileBufferRect);
        pictures.tileAllocated[code] = true;
    }
}

void loadTilePicture(int x, int y, const std::string& fileName) { paintPicture(x, y, fileName, tileSide); }

void loadCarPicture(int x, int y, const std::string& fileName) { paintPicture(x, y, fileName, carSide); }

void loadPictures(char weather) {
    const int tileW = tileSide * edition->pixelWidth;
    bool filled[16] = {};
    // Each weather has its own tile pictures, their names starting with its letter.
    const std::string weatherPrefix = weather != 0 ? std::string(1, weather) : std::string();
    for (int k = 0; k < 11; ++k) {
        const ScreenPoint p = edition->tileStaging[k];
        loadTilePicture(p.x, p.y, weatherPrefix + tilePictures[k].name + ".ksp");
        getImage(p.x, p.y, p.x + tileW - 1, p.y + tileSide - 1, pictures.tileImages[tilePictures[k].code]);
        filled[tilePictures[k].code] = true;
    }
    const int carW = carSide * edition->pixelWidth;
    for (int set = 1; set <= 3; ++set) {
        for (int h = 0; h < 4; ++h) {
            // Four headings per set: set 2, heading 4 (h = 2) uses staging position 6.
            const ScreenPoint p = edition->carStaging[(set - 1) * 4 + h];
            PictureBuffer& slot = pictures.carSprites[set][h * 2];
            allocatePicture(slot, edition->carSpriteRect);
            loadCarPicture(p.x, p.y, std::string(carPicturePrefixes[set - 1]) + std::to_string(h * 2) + ".ksp");
            getImage(p.x, p.y, p.x + carW - 1, p.y + carSide - 1, slot);
        }
    }
    // Runs last, once filled is complete; assign resizes the buffer, so codes skipped by
    // allocateTileBuffers work too.
    for (int code = 0; code < 16; ++code)
        if (!filled[code]) makeNoTilePicture(pictures.tileImages[code]);
}
