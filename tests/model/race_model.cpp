// SPDX-License-Identifier: GPL-3.0-or-later
// The independent race model: one struct of the whole race state and plain steps over it.
#include "tests/model/race_model.h"

#include <deque>
#include <sstream>

namespace model {
namespace {

using i16 = std::int16_t;

// Plays a complete race from a demo's seeds, answers and keys and returns one trace line per pass
// with the final laps. play draws the random waypoints, reads the answers through Console, places
// the four cars and then repeats Race::onePass until Esc comes or the keys run out. The Race
// object holds all state that changes during the race. Set-up and steering draw from the same
// generator, so an added, dropped or reordered draw changes the trace. demoText writes the same
// demo as text for the real programs.
constexpr int cells = 99;
constexpr std::size_t gridBytes = 99u * 99u * 2u;
// After the grid come 4 starts of 3 words, 8 checkpoints and 50 waypoints of 2, and the count:
// 19,602 + 2 * 129 = 19,860 bytes.
constexpr std::size_t fullTrackBytes = gridBytes + 2u * (12u + 16u + 100u + 1u);

// Sums are made in int and cut back to 16 bits here, so one less than -32768 becomes 32767.
i16 w16(int v) { return static_cast<i16>(v); }

// Headings go clockwise in eighth turns from 0, north, where y falls: 3 moves by (1, 1), 6 by (-1,
// 0). Heading 8 also occurs and means no direction; it has no entry here, so the range is tested
// before these tables are read.
constexpr int stepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int stepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// A car takes its turn when tick has reached delay, so a smaller delay is a faster car. With delay
// 3 the first turn comes at pass 4 and then every third pass; with 1, 0 or a negative delay every
// pass after the first brings a turn.
struct Car {
    i16 x = 0, y = 0, prevX = 0, prevY = 0;
    i16 heading = 0, spriteHeading = 0, delay = 0, tick = 0, laps = 0, nextWaypoint = 0;
    bool seen = false, human = false, blocked = false;
};

struct Point {
    i16 x = 0, y = 0;
};

// Index 0 of each table stays unused, so cars, checkpoints and waypoints keep their numbers from
// 1. A start holds x, y and heading.
struct Track {
    i16 grid[cells + 1][cells + 1]{};
    i16 start[5][3]{};
    Point checkpoints[9]{};
    Point waypoints[51]{};
    i16 waypointCount = 0;
};

// The random generator of the platform: a 32-bit linear congruence, the result from the top.
struct Rng {
    std::uint32_t seed = 0;
    int next(int n) {
        // The product's upper 32 bits scale the seed to 0..n-1: seed 0x80000000 with n = 60 gives
        // 30. The 64-bit product is needed, but the seed itself must wrap at 32 bits.
        seed = seed * 134775813u + 1u;
        return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(n)) >> 32);
    }
};

// Low byte first; bytes FF FF give -1. The caller must have checked the size.
i16 wordAt(const std::vector<std::uint8_t>& b, std::size_t word) {
    return static_cast<i16>(static_cast<std::uint16_t>(b[2 * word] | (b[2 * word + 1] << 8)));
}

bool insideGrid(int x, int y) { return x >= 1 && x <= cells && y >= 1 && y <= cells; }

struct Race {
    Program program = Program::duorace;
    Track track;
    Car car[5];
    Rng rng;
    std::deque<Key> keys;  // not yet read, in file order
    int lastKey = 0;
    int pass = 0;

    bool solo() const { return program == Program::solorace; }

    // A cell off the grid counts as blocked, whoever looks at it.
    bool passable(int x, int y) const { return insideGrid(x, y) && track.grid[x][y] < 10; }

    // All four cars count. In a solo race cars 2 and 4 stand off the grid at (0, 53) and (57, 0),
    // so they block nobody.
    bool occupied(int x, int y) const {
        for (int k = 1; k <= 4; ++k)
            if (car[k].x == x && car[k].y == y) return true;
        return false;
    }

    // Computer move limits: rows kept in 5..90, columns in 8..90; north-west needs row 9.
    static bool computerLimits(int h, int x, int y) {
        switch (h) {
            case 0: return y > 5;
            case 1: return y > 5 && x < 90;
            case 2: return y > 5 && x < 90;
            case 3: return y < 90 && x < 90;
            case 4: return y < 90 && x < 90;
            case 5: return y < 90 && x > 8;
            case 6: return y < 90 && x > 8;
            case 7: return y > 8 && x > 8;
            default: return false;
        }
    }

    // Changes nothing and draws no random number, so steer may probe repeatedly. The limits are
    // tested on the cell the car leaves: from row 6 a move north is allowed and ends in row 5.
    bool probeBlocked(int x, int y, int h) const {
        if (h < 0 || h > 7) return true;
        const int tx = w16(x + stepX[h]), ty = w16(y + stepY[h]);
        if (occupied(tx, ty)) return true;
        if (!computerLimits(h, x, y)) return true;
        return !passable(tx, ty);
    }

    void moveComputer(Car& c) {
        if (probeBlocked(c.x, c.y, c.heading)) return;
        c.x = w16(c.x + stepX[c.heading]);
        c.y = w16(c.y + stepY[c.heading]);
        c.blocked = false;
    }

    // The player move keeps a view car's cell within 10..90 both ways.
    void movePlayer(Car& c) {
        const int h = c.heading;
        if (h < 0 || h > 7) return;
        const int tx = w16(c.x + stepX[h]), ty = w16(c.y + stepY[h]);
        if (occupied(tx, ty)) return;
        if (!passable(tx, ty)) return;
        // Both parts of a diagonal step are tested, so at an edge the whole move is refused and
        // the car does not slide along it.
        if (stepY[h] < 0 && !(c.y >= 11)) return;
        if (stepY[h] > 0 && !(c.y <= 89)) return;
        if (stepX[h] > 0 && !(c.x <= 89)) return;
        if (stepX[h] < 0 && !(c.x >= 11)) return;
        c.x = w16(tx);
        c.y = w16(ty);
    }

    // Each call uses up one random number, so callers reach it only on the branch that needs a
    // choice.
    int flip(int first, int second) { return rng.next(2) == 0 ? first : second; }

    // dx and dy are car minus waypoint, so a negative dx means the waypoint lies east: car (20,
    // 30) and waypoint (40, 30) give -20 and 0, heading 2. A difference of up to 1 counts as
    // level, and one above 100 on either axis gives 8, no direction.
    static int aimHeading(int dx, int dy) {
        auto band = [](int d) { return d < -100 || d > 100 ? -9 : d <= -2 ? -1 : d >= 2 ? 1 : 0; };
        const int bx = band(dx), by = band(dy);
        if (bx == -9 || by == -9) return 8;
        if (bx == -1) return by == -1 ? 3 : by == 0 ? 2 : 1;
        if (bx == 0) return by == -1 ? 4 : 0;
        return by == -1 ? 5 : by == 0 ? 6 : 7;
    }

    // Chooses the heading for the car's next move: first towards its waypoint, then away from
    // whatever blocks that cell. It runs on every pass, not only when the car has a turn, so
    // random numbers are also used while the car waits.
    void steer(Car& c) {
        const int count = track.waypointCount;
        // A count outside 2..50 means all 50 waypoints; the zero of a track without a waypoint
        // table does so too.
        const int n = count >= 2 && count <= 50 ? count : 50;
        int aim = 0;
        int advances = 0;
        for (;;) {
            const Point wp = track.waypoints[c.nextWaypoint];
            const int dx = w16(c.x - wp.x), dy = w16(c.y - wp.y);
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
                // Waypoints within one cell are skipped at once. If they all lie that close, the
                // search would never end, so after 50 steps the car keeps its heading.
                if (advances == 50) {
                    aim = c.heading;
                    break;
                }
                c.nextWaypoint = w16(c.nextWaypoint + 1);
                ++advances;
                if (c.nextWaypoint > n) c.nextWaypoint = 1;
                continue;
            }
            aim = aimHeading(dx, dy);
            break;
        }
        // The wrap comes after the aim. With n = 12 a car that has just passed 11 takes this
        // pass's heading from 12, while the side choice below and the next pass already use 1.
        if (c.nextWaypoint >= n) c.nextWaypoint = 1;
        c.heading = w16(aim);
        const Point wp = track.waypoints[c.nextWaypoint];
        // Up to three tries to turn off a blocked heading; once the way is free the remaining
        // tries do nothing. Heading 0 with the waypoint to the east becomes 1, and chance decides
        // only when the waypoint lies level. Diagonal headings always draw.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!probeBlocked(c.x, c.y, c.heading)) continue;
            switch (c.heading) {
                case 0: c.heading = w16(wp.x > c.x ? 1 : wp.x < c.x ? 7 : flip(1, 7)); break;
                case 1: c.heading = w16(flip(0, 2)); break;
                case 2: c.heading = w16(wp.y > c.y ? 3 : wp.y < c.y ? 1 : flip(1, 3)); break;
                case 3: c.heading = w16(flip(2, 4)); break;
                case 4: c.heading = w16(wp.x > c.x ? 3 : wp.x < c.x ? 5 : flip(5, 3)); break;
                case 5: c.heading = w16(flip(4, 6)); break;
                case 6: c.heading = w16(wp.y > c.y ? 5 : wp.y < c.y ? 7 : flip(5, 3)); break;
                case 7: c.heading = w16(flip(0, 6)); break;
                default: break;
            }
        }
        // Three more tries by chance alone, without regard to the waypoint. If all fail, the last
        // heading stays and the move is refused at the car's turn.
        static constexpr int pairs[8][2] = {{1, 7}, {0, 2}, {1, 3}, {2, 4}, {5, 3}, {4, 6}, {5, 3}, {0, 6}};
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!probeBlocked(c.x, c.y, c.heading)) continue;
            if (c.heading >= 0 && c.heading <= 7) c.heading = w16(flip(pairs[c.heading][0], pairs[c.heading][1]));
        }
        // Heading 8 counts as blocked but no try above changes it, so it becomes north here.
        if (c.heading > 7) c.heading = 0;
    }

    // One checkpoint of the eight is enough, and any of the four start cells then completes the
    // lap. Clearing seen keeps a car that stays on the start from counting again. With the default
    // grid alone both tables are zero, and no lap is counted.
    void checkpointAndLap(Car& c) {
        for (int k = 1; k <= 8; ++k)
            if (track.checkpoints[k].x == c.x && track.checkpoints[k].y == c.y) c.seen = true;
        for (int k = 1; k <= 4; ++k)
            if (track.start[k][0] == c.x && track.start[k][1] == c.y && c.seen) {
                c.seen = false;
                c.laps = w16(c.laps + 1);
            }
    }

    // Serves cars 1 and 2 whether or not a player drives them. The sprite keeps its last even
    // heading while the car runs diagonally.
    void viewTurn(Car& c) {
        if (c.heading % 2 == 0) c.spriteHeading = c.heading;
        c.prevX = c.x;
        c.prevY = c.y;
        movePlayer(c);
        checkpointAndLap(c);
        c.tick = 0;
    }

    void computerTurn(Car& c, const Car* reference) {
        if (c.heading % 2 == 0) c.spriteHeading = c.heading;
        // The delay drops only while the reference car is slower: 38 against 40 becomes 37.
        if (reference && reference->delay > c.delay) c.delay = w16(c.delay - 1);
        // Set before the move, because moveComputer clears it only when the car really moves.
        c.blocked = true;
        moveComputer(c);
        checkpointAndLap(c);
        c.tick = 0;
    }

    // keys must not be empty here; both uses check that first.
    int takeKey() {
        const int code = keys.front().code;
        keys.pop_front();
        return code;
    }

    // Drains the keys waiting at this pass's poll; a lone first half of an extended key waits
    // for the next key of the demo, whatever pass it belongs to.
    void readSteeringKeys() {
        // Only the last key waiting steers: K and M at the same pass turn the car right once.
        // Without a waiting key lastKey keeps its value but turns nothing.
        if (keys.empty() || keys.front().pass > pass) return;
        while (!keys.empty() && keys.front().pass <= pass) lastKey = takeKey();
        // A replay with no key left for that wait ends the race as Esc does.
        if (lastKey == 0) lastKey = keys.empty() ? 27 : takeKey();
        // Turning wraps between 0 and 7. From heading 8 a left turn gives 7 and a right turn 0.
        auto left = [](Car& c) { c.heading = c.heading > 0 ? w16(c.heading - 1) : i16{7}; };
        auto right = [](Car& c) { c.heading = c.heading < 7 ? w16(c.heading + 1) : i16{0}; };
        switch (lastKey) {
            case 'K': left(car[1]); break;
            case 'M': right(car[1]); break;
            case 'a': left(car[2]); break;
            case 'd': right(car[2]); break;
            default: break;
        }
    }

    // The order matters twice: the steer calls share the random numbers, and each delay is
    // compared with values this pass may already have lowered. Cars 2 and 4 steer in a solo race
    // as well, though they take no turns, because their draws shift those of the others.
    void afterTurns() {
        readSteeringKeys();
        steer(car[3]);
        if (car[2].delay < car[3].delay) car[3].delay = w16(car[3].delay - 1);
        steer(car[4]);
        if (car[1].delay < car[4].delay) car[4].delay = w16(car[4].delay - 1);
        if (!car[2].human) {
            steer(car[2]);
            if (car[1].delay < car[2].delay) car[2].delay = w16(car[2].delay - 1);
        }
        if (!car[1].human) {
            steer(car[1]);
            // Without a player car 1 speeds up at every pass, and the comparisons above draw the
            // others after it. After the wrap to 32767 it stands until its rising tick meets the
            // falling delay.
            car[1].delay = w16(car[1].delay - 1);
        }
    }

    // Cars move in number order, so the lower number gets a cell that two of them want. The tick
    // rises after a turn too and is then 1.
    void onePass() {
        ++pass;
        if (car[1].tick >= car[1].delay) viewTurn(car[1]);
        car[1].tick = w16(car[1].tick + 1);
        if (!solo()) {
            if (car[2].tick >= car[2].delay) viewTurn(car[2]);
            car[2].tick = w16(car[2].tick + 1);
        }
        if (car[3].tick >= car[3].delay) computerTurn(car[3], solo() ? nullptr : &car[2]);
        car[3].tick = w16(car[3].tick + 1);
        if (!solo()) {
            if (car[4].tick >= car[4].delay) computerTurn(car[4], &car[1]);
            car[4].tick = w16(car[4].tick + 1);
        }
        afterTurns();
    }

    std::string traceLine() const {
        std::ostringstream s;
        s << pass;
        for (int k = 1; k <= 4; ++k) {
            const Car& c = car[k];
            s << ' ' << c.x << ',' << c.y << ',' << c.heading << ',' << c.spriteHeading << ',' << c.delay << ','
              << c.tick << ',' << c.laps << ',' << (c.seen ? 1 : 0) << ',' << c.nextWaypoint;
        }
        return s.str();
    }
};

// The console answers of a replay: lines, whole numbers over lines, single keys over the
// characters of the lines with the line end as 13.
struct Console {
    // Only a reference, so the demo must outlive the console. line and number ignore pendingKeys;
    // single keys must therefore be read after all whole lines.
    const std::vector<std::string>& answers;
    std::size_t next = 0;
    std::deque<int> pendingKeys;
    bool ranOut = false;

    bool line(std::string& out) {
        if (next >= answers.size()) return ranOut = true, false;
        out = answers[next++];
        return true;
    }

    // The demos only hold whole numbers, optionally after blanks and before a blank and more.
    bool number(int& out) {
        std::string l;
        for (;;) {
            if (!line(l)) return false;
            std::size_t i = l.find_first_not_of(" \t");
            // Blank lines are skipped, and the rest of a line after its number is dropped with it.
            if (i == std::string::npos) continue;
            bool negative = false;
            if (l[i] == '-' || l[i] == '+') negative = l[i++] == '-';
            long v = 0;
            while (i < l.size() && l[i] >= '0' && l[i] <= '9') v = v * 10 + (l[i++] - '0');
            out = static_cast<int>(negative ? -v : v);
            return true;
        }
    }

    // The line "sw" yields s, w and 13; an empty line yields only 13.
    bool key(int& out) {
        if (pendingKeys.empty()) {
            std::string l;
            if (!line(l)) return false;
            for (char ch : l) pendingKeys.push_back(static_cast<unsigned char>(ch));
            pendingKeys.push_back(13);
        }
        out = pendingKeys.front();
        pendingKeys.pop_front();
        return true;
    }
};

bool decodeTrack(const std::vector<std::uint8_t>& b, Track& t) {
    // The size test keeps every wordAt below in range; extra bytes at the end are ignored.
    if (b.size() < fullTrackBytes) return false;
    std::size_t word = 0;
    // y runs fastest: word 0 is cell (1, 1), word 1 is (1, 2) and word 99 is (2, 1).
    for (int x = 1; x <= cells; ++x)
        for (int y = 1; y <= cells; ++y) t.grid[x][y] = wordAt(b, word++);
    for (int k = 1; k <= 4; ++k)
        for (int f = 0; f < 3; ++f) t.start[k][f] = wordAt(b, word++);
    for (int k = 1; k <= 8; ++k) {
        t.checkpoints[k].x = wordAt(b, word++);
        t.checkpoints[k].y = wordAt(b, word++);
    }
    for (int k = 1; k <= 50; ++k) {
        t.waypoints[k].x = wordAt(b, word++);
        t.waypoints[k].y = wordAt(b, word++);
    }
    t.waypointCount = wordAt(b, word);
    return true;
}

// What the game accepts of a named track; the view cars' first windows must fit the grid.
bool usable(const Track& t, Program program) {
    for (int x = 1; x <= cells; ++x)
        for (int y = 1; y <= cells; ++y)
            if (t.grid[x][y] < 0 || t.grid[x][y] > 15) return false;
    for (int k = 1; k <= 4; ++k) {
        if (!insideGrid(t.start[k][0], t.start[k][1])) return false;
        if (t.start[k][2] < 0 || t.start[k][2] > 8) return false;
    }
    const int viewCars = program == Program::duorace ? 2 : 1;
    const int top = program == Program::duorace ? 4 : 3;
    const int bottom = program == Program::duorace ? 97 : 96;
    for (int k = 1; k <= viewCars; ++k)
        if (t.start[k][0] < 5 || t.start[k][0] > 96 || t.start[k][1] < top || t.start[k][1] > bottom) return false;
    // (0, 0) marks an unused checkpoint.
    for (int k = 1; k <= 8; ++k) {
        const Point c = t.checkpoints[k];
        if (!(c.x == 0 && c.y == 0) && !insideGrid(c.x, c.y)) return false;
    }
    // Only the waypoints that the driver can aim at must lie on the grid.
    const int n = t.waypointCount >= 2 && t.waypointCount <= 50 ? t.waypointCount : 50;
    for (int k = 1; k <= n; ++k)
        if (!insideGrid(t.waypoints[k].x, t.waypoints[k].y)) return false;
    return true;
}

}  // namespace

Outcome play(Program program, const Demo& demo, const Files& files) {
    Outcome out;
    Race race;
    race.program = program;
    const bool solo = program == Program::solorace;

    race.rng.seed = demo.seed1;
    // These 9,801 draws must still be made, since the waypoints take the numbers that follow. x is
    // drawn before y, each in 15..74.
    for (int k = 0; k < cells * cells; ++k) race.rng.next(5);  // the grid part is overwritten below
    for (int k = 1; k <= 50; ++k) {
        race.track.waypoints[k].x = w16(race.rng.next(60) + 15);
        race.track.waypoints[k].y = w16(race.rng.next(60) + 15);
    }

    Console console{demo.answers, 0, {}, false};
    int players = 0;
    const int maxPlayers = solo ? 1 : 2;
    // A refused answer is used up and the next one tried: 5, -1, 1 give one player.
    do {
        if (!console.number(players)) return out.failure = "answers end at the player count", out;
    } while (players < 0 || players > maxPlayers);
    std::string arrow;
    do {
        if (!console.line(arrow)) return out.failure = "answers end at the arrow question", out;
    } while (arrow != "a" && arrow != "n");
    std::string trackName;
    if (!console.line(trackName)) return out.failure = "answers end at the track name", out;
    if (trackName.size() > 255) trackName.resize(255);
    int speed = 0;
    if (!console.number(speed)) return out.failure = "answers end at the speed", out;
    if (speed < 0) speed = 0;
    int weather = 0;
    // Other keys are passed over, line ends included.
    do {
        if (!console.key(weather)) return out.failure = "answers end at the weather", out;
    } while (weather != 's' && weather != 'w' && weather != 'o' && weather != 'c');
    out.playerCount = players;
    out.speed = speed;
    out.weather = static_cast<char>(weather);

    const auto zakl = files.find("zakl.ort");
    if (zakl == files.end() || zakl->second.size() < gridBytes) return out.failure = "no default track", out;
    {
        std::size_t word = 0;
        for (int x = 1; x <= cells; ++x)
            for (int y = 1; y <= cells; ++y) race.track.grid[x][y] = wordAt(zakl->second, word++);
    }

    struct Place {
        int x, y, heading;
    };
    // Car 2 of duorace begins with heading 8, so under a player it stands still until its first
    // steering key.
    const Place duoPlaces[5] = {{0, 0, 0}, {54, 53, 0}, {55, 53, 8}, {56, 53, 5}, {57, 53, 5}};
    const Place soloPlaces[5] = {{0, 0, 0}, {54, 53, 0}, {0, 53, 8}, {56, 53, 5}, {57, 0, 5}};
    for (int k = 1; k <= 4; ++k) {
        Car& c = race.car[k];
        const Place& p = solo ? soloPlaces[k] : duoPlaces[k];
        c.x = w16(p.x);
        c.y = w16(p.y);
        c.heading = w16(p.heading);
        c.tick = 0;
        // Speed is cut to 16 bits only here: 40000 becomes -25536, which means a turn at every
        // pass.
        c.delay = w16(speed);
        c.nextWaypoint = 1;
        c.human = players >= k;
    }

    if (!trackName.empty()) {
        const auto named = files.find(trackName + ".ort");
        // Decoded into a local track, so a refused file leaves the default grid, random waypoints
        // and placements as they were.
        Track t;
        if (named != files.end() && decodeTrack(named->second, t) && usable(t, program)) {
            race.track = t;
            out.namedTrackUsed = true;
            for (int k = 1; k <= 4; ++k) {
                if (solo && (k == 2 || k == 4)) continue;
                Car& c = race.car[k];
                c.x = t.start[k][0];
                c.y = t.start[k][1];
                c.heading = t.start[k][2];
                c.laps = 0;
                c.seen = false;
            }
        }
    }

    // A fresh seed makes the race's draws independent of those made during set-up.
    race.rng.seed = demo.seed2;
    race.keys.assign(demo.keys.begin(), demo.keys.end());
    for (;;) {
        race.onePass();
        out.trace.push_back(race.traceLine());
        // Esc is tested first, so it ends the race without the extra pass below. A demo without
        // keys gives two trace lines.
        if (race.lastKey == 27) break;
        if (race.keys.empty()) {
            // The programs end a replay whose keys are used up one pass later, as if Esc had come.
            race.onePass();
            out.trace.push_back(race.traceLine());
            break;
        }
    }
    for (int k = 1; k <= 4; ++k) out.laps[static_cast<std::size_t>(k - 1)] = race.car[k].laps;
    out.finished = true;
    return out;
}

std::string demoText(const Demo& demo) {
    std::ostringstream s;
    s << "demo 1\n# made by the model's demo maker\nseeds " << demo.seed1 << ' ' << demo.seed2 << '\n';
    for (const std::string& a : demo.answers) s << "answer " << a << '\n';
    std::size_t i = 0;
    // Only neighbouring keys of the same pass share a line, so the keys must be in pass order.
    // Seven keys at pass 12 give two lines, with five codes and two.
    while (i < demo.keys.size()) {
        const int pass = demo.keys[i].pass;
        // At most five codes a line, so that a busy pass also takes several lines.
        s << "keys " << pass;
        for (int n = 0; i < demo.keys.size() && demo.keys[i].pass == pass && n < 5; ++n)
            s << ' ' << demo.keys[i++].code;
        s << '\n';
    }
    return s.str();
}

}  // namespace model
