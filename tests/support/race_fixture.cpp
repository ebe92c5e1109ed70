// SPDX-License-Identifier: GPL-3.0-or-later
// Small worlds for the race core's tests.
#include "support/race_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/cell_moves.h"
#include "display/views.h"
#include "editions/split.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/console.h"
#include "platform/random.h"
#include "support/fixtures.h"

namespace fixture {

void paintMap(Grid& grid, int left, int top, std::initializer_list<const char*> rows) {
    int y = top;
    for (const char* row : rows) {
        int x = left;
        for (const char* c = row; *c != '\0'; ++c, ++x) {
            switch (*c) {
                case '.': grid[x][y] = 0; break;
                case '#': grid[x][y] = 10; break;
                case '9': grid[x][y] = 9; break;
                case '-': grid[x][y] = -1; break;
                default: break;
            }
        }
        ++y;
    }
}

void roadWorld() {
    resetForEdition(splitEdition);
    // resetWorld leaves every cell 0 (road) and every car at (0, 0), outside the grid.
}

int expectedRandom(std::uint32_t& seed, int n) {
    seed = seed * 134775813u + 1u;
    return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(n)) >> 32);
}

std::string setUpRaceAnswering(const Edition& ed, const std::vector<std::string>& answers) {
    resetForEdition(ed);
    writeFixtureTiles('o');
    writeFixtureCars();
    std::vector<ScriptedAnswer> script;
    for (const std::string& l : answers) script.push_back({l, static_cast<int>(script.size()) + 1});
    consoleUseScript(script, "core test", static_cast<int>(script.size()));
    randomUseSeeds({1234u, 5678u});
    ::testing::internal::CaptureStdout();
    setUpRace();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

std::string setUpRaceWith(const Edition& ed, int players, int speed, const Track& defaultGrid, const Track* named) {
    writeTrack("zakl.ort", defaultGrid);
    if (named) writeTrack("t.ort", *named);
    return setUpRaceAnswering(ed, {std::to_string(players), "n", named ? "t" : "", std::to_string(speed), "o"});
}

bool moveAndScroll(std::int16_t& x, std::int16_t& y, int heading, const View& view) {
    Car car{};
    car.x = x;
    car.y = y;
    car.heading = static_cast<std::int16_t>(heading);
    if (!movePlayerCar(car)) return false;
    x = car.x;
    y = car.y;
    scrollView(view, heading, x, y);
    return true;
}

bool runPasses(int count) {
    for (int i = 0; i < count; ++i)
        if (!runPass()) return false;
    return true;
}

std::string traceLine() {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    writeTraceLine(out);
    std::fclose(out);
    std::string line(data, size);
    std::free(data);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace fixture
