// SPDX-License-Identifier: GPL-3.0-or-later
// A pass of the race loop allocates no memory: every buffer is made once during the set-up.
// Every operator new and every malloc of the program is counted while the passes run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "bench/race_setup.h"
#include "core/edition.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "game/race_loop.h"

// glibc's own allocator, which the counting malloc below hands every request to.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)

namespace {
bool counting = false;
long allocations = 0;
void* counted(void* p) {
    if (counting) ++allocations;
    return p;
}
}  // namespace

extern "C" void* malloc(std::size_t n) { return counted(__libc_malloc(n)); }
extern "C" void* calloc(std::size_t n, std::size_t m) { return counted(__libc_calloc(n, m)); }
extern "C" void* realloc(void* p, std::size_t n) { return counted(__libc_realloc(p, n)); }

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Race {
    const char* name;
    const Edition* edition;
    int players;
    int speed;
    int passes;
    bool everyCarTurns;
};

// Passes with no turn (a player who presses nothing), passes in which every car takes a turn
// and both view cars scroll (no player, Speed 0), and passes with a turn now and then.
const Race races[] = {
    {"duorace, one idle player", &splitEdition, 1, 30000, 20000, false},
    {"duorace, no player, Speed 0", &splitEdition, 0, 0, 3000, true},
    {"duorace, two players, Speed 3", &splitEdition, 2, 3, 3000, false},
    {"solorace, one idle player", &wideEdition, 1, 30000, 20000, false},
    {"solorace, no player, Speed 0", &wideEdition, 0, 0, 3000, true},
};

TEST(PassAllocations, theCounterSeesAnAllocation) {
    counting = true;
    allocations = 0;
    // Kept in a volatile place so the compiler cannot leave the pair of new and delete out.
    static int* volatile kept;
    kept = new int(3);
    counting = false;
    delete kept;
    EXPECT_EQ(allocations, 1);
}

TEST(PassAllocations, noPassAllocates) {
    for (const Race& r : races) {
        SCOPED_TRACE(r.name);
        setUpBenchmarkRace(*r.edition, r.players, r.speed);
        const std::uint64_t bytesBefore = drawingCensus.bytes;
        long turns = 0;
        allocations = 0;
        counting = true;
        for (int i = 0; i < r.passes; ++i) {
            runPass(programRace());
            turns += raceLoop.turnsThisPass;
        }
        counting = false;
        EXPECT_EQ(allocations, 0);
        if (r.everyCarTurns) {
            // The passes did draw: every car took a turn in every pass, and the views scrolled.
            EXPECT_EQ(turns, static_cast<long>(r.passes) * r.edition->turnCarCount);
            EXPECT_GT(drawingCensus.bytes - bytesBefore, static_cast<std::uint64_t>(r.passes) * 64000);
        }
    }
}

}  // namespace
