// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' headless race, and the counting wrappers of the two picture calls.
#include "bench/race_setup.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/track_files.h"
#include "platform/graphics.h"
#include "support/files.h"
#include "support/pictures.h"
#include "support/race_fixture.h"

DrawingCensus drawingCensus;

// The linker sends every call of getImage, putImage, moveImage and moveImageOver from the game's libraries
// here (-Wl,--wrap), so the census counts exactly the bytes a pass writes, each once: a capture
// the bytes it writes into its buffer, a put or a move in place those it writes on the surface.
// The linker chooses the names.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" {
void __real__Z8getImageiiiiR13PictureBuffer(int x1, int y1, int x2, int y2, PictureBuffer& buf);
void __real__Z8putImageiiRK13PictureBuffer(int x, int y, const PictureBuffer& buf);
void __real__Z9moveImageiiiiii(int x1, int y1, int x2, int y2, int toX, int toY);
void __real__Z13moveImageOveriiiiii(int x1, int y1, int x2, int y2, int toX, int toY);

void __wrap__Z8getImageiiiiR13PictureBuffer(int x1, int y1, int x2, int y2, PictureBuffer& buf) {
    drawingCensus.bytes += static_cast<std::uint64_t>((std::abs(x2 - x1) + 1) * (std::abs(y2 - y1) + 1));
    ++drawingCensus.calls;
    __real__Z8getImageiiiiR13PictureBuffer(x1, y1, x2, y2, buf);
}

void __wrap__Z8putImageiiRK13PictureBuffer(int x, int y, const PictureBuffer& buf) {
    if (buf.bytes.size() >= 4) {
        const int w = buf.bytes[0] | (buf.bytes[1] << 8);
        const int h = buf.bytes[2] | (buf.bytes[3] << 8);
        drawingCensus.bytes += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    }
    ++drawingCensus.calls;
    __real__Z8putImageiiRK13PictureBuffer(x, y, buf);
}

void __wrap__Z9moveImageiiiiii(int x1, int y1, int x2, int y2, int toX, int toY) {
    drawingCensus.bytes += static_cast<std::uint64_t>((std::abs(x2 - x1) + 1) * (std::abs(y2 - y1) + 1));
    ++drawingCensus.calls;
    __real__Z9moveImageiiiiii(x1, y1, x2, y2, toX, toY);
}

void __wrap__Z13moveImageOveriiiiii(int x1, int y1, int x2, int y2, int toX, int toY) {
    drawingCensus.bytes += static_cast<std::uint64_t>((std::abs(x2 - x1) + 1) * (std::abs(y2 - y1) + 1));
    ++drawingCensus.calls;
    __real__Z13moveImageOveriiiiii(x1, y1, x2, y2, toX, toY);
}
}
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)

namespace {

std::string folder;
bool shipped = false;
// Grass everywhere with a road ring around the square of columns and rows 20 to 80; the cars
// start side by side on its north straight, the waypoints are its corners.
void writeRingTrack() {
    auto track = std::make_unique<Track>();
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) {
            const bool ring = x >= 18 && x <= 82 && y >= 18 && y <= 82 && !(x > 22 && x < 78 && y > 22 && y < 78);
            track->grid[x][y] = ring ? 0 : 1;
        }
    for (int i = 1; i <= 4; ++i) track->startCells[i] = {static_cast<std::int16_t>(40 + i), 20, 2};
    track->checkpoints[1] = {80, 80};
    const Cell corners[4] = {{80, 20}, {80, 80}, {20, 80}, {20, 20}};
    for (int i = 0; i < 4; ++i) track->waypoints[i + 1] = corners[i];
    track->waypointCount = 4;
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(*track, bytes.data());
    writeFile("zakl.ort", bytes);
}

}  // namespace

const std::string& enterDataFolder() {
    if (!folder.empty()) {
        std::filesystem::current_path(folder);
        return folder;
    }
    const std::filesystem::path data = DUORACE_GAMEDATA_DIR;
    if (std::filesystem::exists(data / "zakl.ort") && std::filesystem::exists(data / "car0.ksp")) {
        folder = data.string();
        shipped = true;
        std::filesystem::current_path(folder);
        return folder;
    }
    // Made once and removed at the end of the process.
    static const TempDir temporary;
    folder = temporary.path();
    writeFixtureTiles('s');
    writeFixtureCars();
    writeRingTrack();
    return folder;
}

bool usingShippedData() { return shipped; }

void setUpBenchmarkRace(const Edition& ed, int players, int speed) {
    enterDataFolder();
    fixture::setUpHeadlessRace(ed, {std::to_string(players), "n", "zakl", std::to_string(speed), "s"},
                               {12345u, 67890u});
}
