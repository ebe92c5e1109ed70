// SPDX-License-Identifier: GPL-3.0-or-later
// FNV-1a over the values one by one, so padding and pointers never enter a hash.
#include "net/race_hash.h"

#include "core/world.h"
#include "display/pictures.h"
#include "platform/random.h"

namespace {

// Reduces race data to 64-bit numbers that two machines can compare. startHash and stateHash each
// feed a new Hasher and share hashCar for the cars. Each byte changes the state the next one
// meets, so both sides must feed the same values in the same order.
struct Hasher {
    std::uint64_t h = 14695981039346656037ull;
    void byte(std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    }
    // Every number enters as eight bytes, lowest first, so neither its type's size nor the
    // machine's byte order matters.
    void value(std::int64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    }
    void bytes(const std::vector<std::uint8_t>& b) {
        // The size goes first so that the split between buffers counts: {1,2},{3} and {1},{2,3}
        // give different input.
        value(static_cast<std::int64_t>(b.size()));
        for (std::uint8_t x : b) byte(x);
    }
};

void hashCar(Hasher& h, const Car& c) {
    for (int v : {int{c.tick}, int{c.x}, int{c.y}, int{c.heading}, int{c.spriteHeading}, int{c.delay},
                  int{c.checkpointSeen}, int{c.laps}, int{c.human}, int{c.nextWaypoint}})
        h.value(v);
}

}  // namespace

std::uint64_t startHash() {
    Hasher h;
    for (int t = 0; t < 16; ++t)
        if (pictures.tileAllocated[t]) h.bytes(pictures.tileImages[t].bytes);
    for (const auto& set : pictures.carSprites)
        for (const PictureBuffer& p : set) h.bytes(p.bytes);
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) h.value(world.track.grid[x][y]);
    for (int i = 1; i <= 4; ++i) {
        const Place& s = world.track.startCells[i];
        h.value(s.x);
        h.value(s.y);
        h.value(s.heading);
    }
    for (int i = 1; i <= 8; ++i) {
        h.value(world.track.checkpoints[i].x);
        h.value(world.track.checkpoints[i].y);
    }
    h.value(world.track.waypointCount);
    // All 50 slots are hashed whatever waypointCount says, so the unused ones must match too.
    for (int i = 1; i <= 50; ++i) {
        h.value(world.track.waypoints[i].x);
        h.value(world.track.waypoints[i].y);
    }
    for (int k = 1; k <= 4; ++k) hashCar(h, world.cars[k]);
    return h.h;
}

std::uint64_t stateHash(std::int64_t pass) {
    Hasher h;
    h.value(pass);
    h.value(randSeed);
    for (int k = 1; k <= 4; ++k) hashCar(h, world.cars[k]);
    return h.h;
}
