// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost car: its cells from a replay's trace, its picture over the views.
#include "game/ghost.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/edition.h"
#include "core/world.h"
#include "platform/graphics.h"
#include "platform/output_file.h"
#include "platform/scratch_folder.h"
#include "platform/self_replay.h"

// Runs a recorded race again through the program itself, takes one car's cell for each pass from
// the trace that run writes, and draws a ring at the current cell over the views. loadGhost fills
// the cells, ghostPass moves the pass on, and drawGhost reads both with the live world once
// showGhost has set it as the overlay. An empty cell list means that no ghost drives.
Ghost ghost;

void resetGhost() {
    ghost = Ghost{};
    // Left set, drawGhost would go on drawing for the emptied ghost, at cell 0,0.
    setSurfaceOverlay(nullptr);
}

std::vector<GhostCell> ghostCellsOfTrace(const std::string& trace, int car) {
    std::vector<GhostCell> cells;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // "PASS x,y,... x,y,... x,y,... x,y,...": the car's field is the car-th after the pass.
        std::size_t at = line.find(' ');
        for (int k = 1; k < car && at != std::string::npos; ++k) at = line.find(' ', at + 1);
        // A line without the field ends the reading instead of being skipped: cells are found by
        // pass number, so a gap would shift every later one.
        if (at == std::string::npos) break;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str() + at + 1, "%d,%d", &x, &y) != 2) break;
        cells.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
    return cells;
}

bool loadGhost(const std::string& demoText, int car, std::string& why) {
    const std::string folder = makeScratchFolder("duorace-ghost");
    if (folder.empty()) {
        why = "no folder for its replay";
        return false;
    }
    const std::string demo = folder + "/ghost.demo";
    const std::string trace = folder + "/ghost.trace";
    bool ok = writeOutputFile(demo, demoText, why) &&
              runSelf({"--headless", "--replay", demo, "--trace", trace, "--no-records"}, why);
    if (ok) {
        std::ifstream in(trace, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Only the cells and the car are replaced; ghost.pass keeps its value.
        ghost.cells = ghostCellsOfTrace(text.str(), car);
        ghost.car = car;
        ok = !ghost.cells.empty();
        if (!ok) why = "its race has no pass";
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok;
}

bool ghostDrives() { return !ghost.cells.empty(); }

// Passes count from 1. With 100 cells, pass 1 gives cells[0] and pass 100 gives cells[99]; pass 0
// stays on the first cell and pass 101 on the last.
GhostCell ghostCellAt(std::int64_t pass) {
    if (ghost.cells.empty()) return {0, 0};
    if (pass < 1) return ghost.cells.front();
    if (pass > static_cast<std::int64_t>(ghost.cells.size())) return ghost.cells.back();
    return ghost.cells[static_cast<std::size_t>(pass - 1)];
}

namespace {

// The ring: 31 pixels square round the car's centre, three pixels wide, black and white dots.
constexpr int ringHalf = 15;
constexpr int ringWidth = 3;

void drawGhost(std::uint8_t* pixels, int width, int rows) {
    const GhostCell g = ghostCellAt(ghost.pass);
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& viewer = world.cars[view.viewCar];
        // The offset is counted from the view's own car: a ghost two cells to its right lands two
        // cell widths further right.
        const int cellLeft = view.left + (g.x - viewer.x + anchorColumn) * view.cellWidth;
        const int cellTop = view.top + (g.y - viewer.y + view.rowsAbove) * cellHeight;
        const int cx = cellLeft + view.carCentreX;
        const int cy = cellTop + cellHeight / 2;
        // The view's own rectangle, its row below the scroll's too.
        const int bottom = std::min(view.top + viewRows * cellHeight - 1, rows - 1);
        for (int y = cy - ringHalf; y <= cy + ringHalf; ++y) {
            // Clipping each pixel lets a ring at the edge show in part and keeps it out of the
            // next view.
            if (y < view.top || y > bottom) continue;
            for (int x = cx - ringHalf; x <= cx + ringHalf; ++x) {
                if (x < view.left || x > view.right || x >= width) continue;
                // With cx at 100 the square spans 85 to 115, and its side bands are 85 to 87 and
                // 113 to 115.
                const bool ring = x < cx - ringHalf + ringWidth || x > cx + ringHalf - ringWidth ||
                                  y < cy - ringHalf + ringWidth || y > cy + ringHalf - ringWidth;
                if (ring) pixels[static_cast<std::size_t>(y) * width + x] = (x + y) % 2 == 0 ? 15 : 0;
            }
        }
    }
}

}  // namespace

void ghostPass(std::int64_t pass) {
    if (ghost.cells.empty()) return;
    // Read before ghost.pass is overwritten, or no move would ever be seen.
    const GhostCell before = ghostCellAt(ghost.pass);
    ghost.pass = pass;
    const GhostCell now = ghostCellAt(pass);
    if (now.x != before.x || now.y != before.y) screen.changed = true;
}

void showGhost() {
    if (!ghost.cells.empty()) setSurfaceOverlay(drawGhost);
}
