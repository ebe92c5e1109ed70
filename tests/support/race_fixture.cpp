// SPDX-License-Identifier: GPL-3.0-or-later
// Small worlds for the race core's tests.
#include "support/race_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/cell_moves.h"
#include "display/views.h"
#include "editions/split.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/random.h"
#include "support/fixtures.h"

namespace fixture {

// Characters run across x and rows run down y, so {"#.", " 9"} at (20, 10) sets grid[20][10] to
// 10, grid[21][10] to 0 and grid[21][11] to 9. Rows may differ in length. Nothing is clipped, so
// the whole map must fit the grid.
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
    // The high half of the 64-bit product scales the new seed to 0..n-1: a seed of 0x80000000 with
    // n = 6 gives 3. The seed is updated in place, so repeated calls walk the sequence.
    return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(n)) >> 32);
}

void setUpHeadlessRace(const Edition& ed, const std::vector<std::string>& answers,
                       const std::vector<std::uint32_t>& seeds, std::string* dialogue) {
    resetForEdition(ed);
    scriptAnswers(answers);
    randomUseSeeds(seeds);
    // The prompts go to a file of their own for the set-up's length.
    std::fflush(stdout);
    std::FILE* sink = dialogue ? std::tmpfile() : std::fopen("/dev/null", "w");
    if (!sink) {
        std::perror("headless race: no file for the dialogue");
        std::abort();
    }
    const int savedOut = dup(STDOUT_FILENO);
    // Redirects the descriptor rather than the stream, so stdout itself stays open and savedOut
    // can bring the old target back.
    dup2(fileno(sink), STDOUT_FILENO);
    setUpRace();
    // Prompts still buffered here would otherwise come out on the restored stdout.
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    if (dialogue) {
        dialogue->clear();
        // The duplicated descriptor shares its file offset with sink, which therefore stands at
        // the end of the prompts.
        std::rewind(sink);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, sink)) > 0;) dialogue->append(chunk, n);
    }
    std::fclose(sink);
}

std::string setUpRaceAnswering(const Edition& ed, const std::vector<std::string>& answers) {
    // The set-up loads its pictures from the current directory, so they are written first. Only
    // weather "o" gets tiles, so the answers must choose it.
    writeFixtureTiles('o');
    writeFixtureCars();
    std::string dialogue;
    setUpHeadlessRace(ed, answers, {1234u, 5678u}, &dialogue);
    return dialogue;
}

std::string setUpRaceWith(const Edition& ed, int players, int speed, const Track& defaultGrid, const Track* named) {
    writeTrack("zakl.ort", defaultGrid);
    if (named) writeTrack("t.ort", *named);
    // The name keeps its place even without a named track, so speed and weather remain the fourth
    // and fifth answers.
    return setUpRaceAnswering(ed, {std::to_string(players), "n", named ? "t" : "", std::to_string(speed), "o"});
}

bool moveAndScroll(std::int16_t& x, std::int16_t& y, int heading, const View& view) {
    Car car{};
    car.x = x;
    car.y = y;
    car.heading = static_cast<std::int16_t>(heading);
    // The move is tried on a scratch car; a refusal leaves x, y and the screen untouched.
    if (!movePlayerCar(world, car)) return false;
    x = car.x;
    y = car.y;
    scrollView(world.track, view, heading, x, y);
    return true;
}

// A count of 0 runs nothing and returns true.
bool runPasses(int count) {
    for (int i = 0; i < count; ++i)
        if (!runPass(programRace())) return false;
    return true;
}

std::string traceLine() { return traceLine(programRace()); }

std::string traceLine(const Race& race) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    writeTraceLine(out, race.world, race.loop.pass);
    // Closing the stream brings data and size up to date; the buffer then belongs to the caller,
    // hence the free.
    std::fclose(out);
    std::string line(data, size);
    std::free(data);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace fixture
