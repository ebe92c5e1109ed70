// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the tracks through the platform's typed files, one 2-byte record a word.
#include "core/track_files.h"

#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/runtime_error.h"

namespace {

// Fills a Track from random numbers, from bytes or from a file, and turns one into bytes.
// forEachWord fixes the file order once, and decodeTrack, encodeTrack and readNamedTrack share it,
// so a change there changes the format for all three. Words are 2 bytes, low byte first.
// readDefaultTrack reads just the grid and ends the program on a fault; readNamedTrack takes a
// whole track, has checkTrack judge it, and on a fault reports it and leaves the world as it was.
std::int16_t wordAt(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void putWord(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

// Calls f(word pointer) for every word of the track in file order.
template <typename Track, typename F>
void forEachWord(Track& t, F f) {
    // The grid goes column by column, y running fastest. After it come 129 words: 12 for start
    // cells, 16 for checkpoints, 100 for waypoints and the count.
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) f(t.grid[x][y]);
    for (int i = 1; i <= 4; ++i) {
        f(t.startCells[i].x);
        f(t.startCells[i].y);
        f(t.startCells[i].heading);
    }
    for (int i = 1; i <= 8; ++i) {
        f(t.checkpoints[i].x);
        f(t.checkpoints[i].y);
    }
    for (int i = 1; i <= 50; ++i) {
        f(t.waypoints[i].x);
        f(t.waypoints[i].y);
    }
    f(t.waypointCount);
}

std::string cellText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

// Leaves start cells, checkpoints and waypointCount alone. The draws come in a fixed order, grid
// first and then x before y of each waypoint; reordering them would give another track from the
// same random sequence.
void randomFill(Track& track) {
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) track.grid[x][y] = 3;
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            if (randomBelow(5) == 3) track.grid[x][y] = 10;
    for (int i = 1; i <= 50; ++i) {
        track.waypoints[i].x = static_cast<std::int16_t>(randomBelow(60) + 15);
        track.waypoints[i].y = static_cast<std::int16_t>(randomBelow(60) + 15);
    }
}

int decodeTrack(const std::uint8_t* bytes, std::size_t size, Track& track) {
    std::size_t offset = 0;
    int words = 0;
    forEachWord(track, [&](std::int16_t& w) {
        // A word that doesn't fit whole is left as it was in track, and an odd last byte is
        // ignored. The result tells the caller how many words were filled.
        if (offset + 2 <= size) {
            w = wordAt(bytes + offset);
            ++words;
        }
        offset += 2;
    });
    return words;
}

// Writes without a bounds check: bytes must have room for every word forEachWord visits.
void encodeTrack(const Track& track, std::uint8_t* bytes) {
    std::size_t offset = 0;
    forEachWord(track, [&](const std::int16_t& w) {
        putWord(bytes + offset, w);
        offset += 2;
    });
}

// Returns the first fault found, or an empty string for a usable track. viewCars may be at most 4,
// the number of start cells.
std::string checkTrack(const Track& t, int viewCars, int viewRowsAbove) {
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            if (t.grid[x][y] < 0 || t.grid[x][y] > 15)
                return "cell " + cellText(x, y) + " holds tile code " + std::to_string(t.grid[x][y]) +
                       ", outside 0..15";
    for (int i = 1; i <= 4; ++i) {
        const Place& s = t.startCells[i];
        if (!insideGrid(s.x, s.y))
            return "start cell " + std::to_string(i) + " at " + cellText(s.x, s.y) + " lies outside the grid";
        if (s.heading < 0 || s.heading > 8)
            return "start cell " + std::to_string(i) + " has heading " + std::to_string(s.heading) + ", outside 0..8";
    }
    // The first view around a view car covers columns x - 4 to x + 3 and rows from
    // y - rowsAbove, six rows in all.
    for (int i = 1; i <= viewCars; ++i) {
        const Place& s = t.startCells[i];
        // With 3 rows above, the lowest start cell that passes is 5,4: its view covers columns 1
        // to 8 and rows 1 to 6.
        if (s.x - 4 < 1 || s.x + 3 > gridSize || s.y - viewRowsAbove < 1 || s.y - viewRowsAbove + 5 > gridSize)
            return "start cell " + std::to_string(i) + " at " + cellText(s.x, s.y) +
                   " puts its car's first view outside the grid";
    }
    for (int i = 1; i <= 8; ++i) {
        const Cell& c = t.checkpoints[i];
        if (c.x == 0 && c.y == 0) continue;  // an unused checkpoint
        if (!insideGrid(c.x, c.y))
            return "checkpoint " + std::to_string(i) + " at " + cellText(c.x, c.y) + " lies outside the grid";
    }
    // Waypoints beyond the route's length are not looked at and may hold anything.
    const int count = routeLength(t);
    for (int i = 1; i <= count; ++i) {
        const Cell& w = t.waypoints[i];
        if (!insideGrid(w.x, w.y))
            return "waypoint " + std::to_string(i) + " at " + cellText(w.x, w.y) + " lies outside the grid";
    }
    return {};
}

void readDefaultTrack(Track& track) {
    TypedFile file;
    fileOpen(file, "zakl.ort", 2, false);
    for (int x = 1; x <= gridSize; ++x) {
        for (int y = 1; y <= gridSize; ++y) {
            std::uint8_t word[2];
            // Leaves the inner loop only; the next column meets the same test and stops at once.
            if (file.handle == nullptr) break;
            fileRead(file, word);
            if (ioResultPending()) break;
            track.grid[x][y] = wordAt(word);
        }
    }
    fileClose(file);
    // Asked once, after the close, for the opening and the reading together.
    if (ioResult() != 0) quietExit(1);
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            if (track.grid[x][y] < 0 || track.grid[x][y] > 15)
                fatalError(1, "zakl.ort: cell " + cellText(x, y) + " holds tile code " +
                                  std::to_string(track.grid[x][y]) + ", outside 0..15");
}

// Cars are placed only after the track is accepted, and only those marked in carTakesStart; the
// others keep their placement. An empty name keeps the default track without a message.
void readNamedTrack(World& world, const std::string& trackName, const bool carTakesStart[5], int viewCars,
                    int viewRowsAbove) {
    if (trackName.empty()) return;
    const std::string name = trackName + ".ort";
    // The track is skipped as it always was, but a mistyped name no longer races on the plain
    // grid without a word. Control bytes of the name, a NUL too, are shown escaped.
    const auto notFound = [&] { reportError(name + ": not found; racing on the default track"); };
    // No file has a NUL in its name; opening the name cut at the NUL would read another file.
    if (name.find('\0') != std::string::npos) {
        notFound();
        return;
    }
    TypedFile file;
    fileOpen(file, name, 2, false);
    if (ioResult() != 0) {
        notFound();
        return;
    }
    // Read into a copy first, so a refused file leaves the default track and placement intact.
    auto track = std::make_unique<Track>();
    int words = 0;
    forEachWord(*track, [&](std::int16_t& w) {
        std::uint8_t word[2];
        fileRead(file, word);
        if (ioResultPending()) return;
        w = wordAt(word);
        ++words;
    });
    fileClose(file);
    // The result is dropped on purpose: a failed read shows in the word count instead.
    ioResult();
    std::string fault;
    // Tested first, since a short file leaves words of the copy unread and checkTrack would judge
    // values that never came from it.
    if (words < trackFileWords) {
        fault = "the file is shorter than a track's " + std::to_string(trackFileBytes) + " bytes";
    } else {
        fault = checkTrack(*track, viewCars, viewRowsAbove);
    }
    if (!fault.empty()) {
        reportError(name + ": " + fault + "; racing on the default track");
        return;
    }
    world.track = *track;
    for (int k = 1; k <= 4; ++k) {
        if (!carTakesStart[k]) continue;
        Car& car = world.cars[k];
        car.x = world.track.startCells[k].x;
        car.y = world.track.startCells[k].y;
        car.heading = world.track.startCells[k].heading;
    }
}
