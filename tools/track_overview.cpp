// SPDX-License-Identifier: GPL-3.0-or-later
// The overview picture of a track as a PNG, its tiles read from the summer pictures.
#include "tools/track_overview.h"

#include "core/picture_names.h"
#include "display/track_overview.h"
#include "platform/png_file.h"
#include "tools/picture_text.h"

bool writeTrackOverview(const Track& t, const std::string& pictureDir, const std::string& pngPath) {
    OverviewTiles tiles;
    for (int c = 0; c < 16; ++c) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        Picture tile;
        if (tilePictureName(c) && readBinaryFile(pictureDir + "/s" + tilePictureName(c) + ".ksp", bytes) &&
            bytes.size() >= 1600 && decodeKsp(bytes, 40, tile, error))
            tiles.pixels[c] = std::move(tile.pixels);
    }
    const std::vector<std::uint8_t> picture = drawTrackOverview(t, tiles);
    return writePng(pngPath, overviewSide, overviewSide, picture.data());
}
