// SPDX-License-Identifier: GPL-3.0-or-later
// The computer driver: the aim bands, waypoints reached on the way, the wrap of the route, both
// detour phases with their coin flips, and how many random numbers a call draws.
#include "core/computer_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/world.h"
#include "platform/random.h"
#include "support/race_fixture.h"

namespace {

using fixture::Coins;

// Car 3 on (50, 50) on open road, heading 4; the other cars parked outside the grid.
Car& carAtFifty() {
    fixture::roadWorld();
    Car& car = world.cars[3];
    car.x = 50;
    car.y = 50;
    car.heading = 4;
    car.nextWaypoint = 1;
    return car;
}

struct AimCase {
    std::int16_t wx, wy;
    std::int16_t heading;
};

// dx = car - waypoint: -100..-2 the waypoint lies east (or south for dy), -1..1 level,
// 2..100 west (or north); beyond 100 no band, aim 8, which the last step turns into 0.
constexpr AimCase aims[] = {
    {52, 50, 2},   {52, 48, 1},   {50, 52, 4},  {48, 52, 5},   {50, 48, 0},     {48, 50, 6},    {48, 48, 7},
    {52, 52, 3},   {51, 48, 0},   {49, 48, 0},  {51, 52, 4},   {49, 52, 4},     {52, 49, 2},    {52, 51, 2},
    {48, 49, 6},   {48, 51, 6},   {150, 50, 2}, {-50, 50, 6},  {50, 150, 4},    {50, -50, 0},   {150, 52, 3},
    {151, 52, 0},  {-50, 48, 7},  {-51, 48, 0}, {52, -50, 1},  {52, -51, 0},    {52, 150, 3},   {52, 151, 0},
    {-50, 150, 5}, {-50, 151, 0}, {-51, 50, 0}, {150, 151, 0}, {-32768, 52, 0}, {32767, 48, 0},
};

TEST(Driver, AimsByTheBandsOfTheDifferences) {
    for (const AimCase& c : aims) {
        SCOPED_TRACE(::testing::Message() << "waypoint (" << c.wx << "," << c.wy << ")");
        Car& car = carAtFifty();
        world.track.waypointCount = 10;
        world.track.waypoints[1] = {c.wx, c.wy};
        randSeed = 99;
        steerComputerCar(world, car, randSeed);
        EXPECT_EQ(car.heading, c.heading);
        EXPECT_EQ(car.nextWaypoint, 1);
        EXPECT_EQ(randSeed, 99u) << "a free aim draws no random number";
        EXPECT_EQ(car.x, 50);
        EXPECT_EQ(car.y, 50);
    }
}

// Steering changes the heading and the waypoint index only: not the position or the delay,
// whatever the probes found.
TEST(Driver, ChangesOnlyHeadingAndWaypointIndex) {
    Car& car = carAtFifty();
    fixture::paintMap(world.track.grid, 49, 49, {"###", "# #", "###"});
    world.track.waypointCount = 10;
    world.track.waypoints[1] = {51, 50};
    world.track.waypoints[2] = {60, 60};
    car.delay = 17;
    car.tick = 3;
    car.spriteHeading = 2;
    car.laps = 4;
    steerComputerCar(world, car, randSeed);
    EXPECT_EQ(car.delay, 17);
    EXPECT_EQ(car.tick, 3);
    EXPECT_EQ(car.spriteHeading, 2);
    EXPECT_EQ(car.laps, 4);
    EXPECT_EQ(car.x, 50);
    EXPECT_EQ(car.y, 50);
    EXPECT_EQ(car.nextWaypoint, 2);
}

struct RouteCase {
    const char* what;
    std::int16_t count;
    std::int16_t next;
    std::vector<int> near;  // waypoints within one cell of the car; the others lie far east
    std::int16_t heading;   // car's heading before the call
    std::int16_t nextAfter;
    std::int16_t headingAfter;
};

// Far waypoints lie east of the car, so aiming at one gives heading 2; waypoint 4 lies
// north-east and waypoint 1 south, to tell which one was aimed at.
void placeRoute(const RouteCase& c) {
    for (int i = 1; i <= 50; ++i) world.track.waypoints[i] = {70, 50};
    world.track.waypoints[1] = {50, 70};
    world.track.waypoints[4] = {60, 40};
    for (int i : c.near)
        world.track.waypoints[i] = {static_cast<std::int16_t>(49 + i % 3), static_cast<std::int16_t>(51 - i % 2)};
    world.track.waypointCount = c.count;
}

TEST(Driver, WaypointIndexStaysOnTheRoute) {
    const RouteCase cases[] = {
        {"one reached, aims at the next", 10, 1, {1}, 4, 2, 2},
        {"two reached at once", 10, 2, {2, 3}, 4, 4, 1},
        {"three reached at once", 10, 1, {1, 2, 3}, 4, 4, 1},
        {"not reached", 10, 3, {}, 4, 3, 2},
        {"arrives at the count: aimed at it, then back to 1", 5, 4, {4}, 4, 1, 2},
        {"stands at the count, not reached: back to 1 after the aim", 5, 5, {}, 4, 1, 2},
        {"one short of the count", 5, 3, {}, 4, 3, 2},
        {"above the count: back to 1 after the aim", 5, 8, {}, 4, 1, 2},
        {"passes the count while advancing: wraps to 1 at once", 3, 3, {3}, 4, 1, 4},
        {"passes the count by two", 3, 2, {2, 3}, 4, 1, 4},
        {"count 2", 2, 1, {1}, 4, 1, 2},
        {"count 0 means 50: 49 stays", 0, 49, {}, 4, 49, 2},
        {"count 0 means 50: 50 goes back to 1", 0, 50, {}, 4, 1, 2},
        {"count 0 means 50: passing 50 wraps", 0, 50, {50}, 4, 1, 4},
        {"count 1 means 50", 1, 1, {1}, 4, 2, 2},
        {"count 51 means 50", 51, 50, {50}, 4, 1, 4},
        {"count -3 means 50", -3, 49, {49}, 4, 1, 2},
        {"count 32767 means 50", 32767, 49, {}, 4, 49, 2},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Car& car = carAtFifty();
        placeRoute(c);
        car.nextWaypoint = c.next;
        car.heading = c.heading;
        steerComputerCar(world, car, randSeed);
        EXPECT_EQ(car.nextWaypoint, c.nextAfter);
        EXPECT_EQ(car.heading, c.headingAfter);
    }
}

// Every waypoint but the 50th within one cell: 49 advances, the aim at the 50th, back to 1.
TEST(Driver, FortyNineReachedThenAimsAtTheFiftieth) {
    Car& car = carAtFifty();
    for (int i = 1; i <= 49; ++i) world.track.waypoints[i] = {51, 49};
    world.track.waypoints[50] = {50, 60};
    world.track.waypointCount = 0;
    steerComputerCar(world, car, randSeed);
    EXPECT_EQ(car.heading, 4);
    EXPECT_EQ(car.nextWaypoint, 1);
}

// A route of waypoints that all lie within one cell: after fifty advances the driver stops and
// keeps the car's heading as its aim; the index has gone round the route five times.
TEST(Driver, StopsAfterFiftyAdvancesAndKeepsTheHeading) {
    struct Case {
        std::int16_t count, next, heading, nextAfter, headingAfter;
    };
    constexpr Case cases[] = {
        {10, 3, 6, 3, 6}, {10, 3, 1, 3, 1}, {10, 7, 8, 7, 0}, {0, 1, 5, 1, 5}, {0, 20, 3, 20, 3}, {7, 2, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " next " << c.next << " heading " << c.heading);
        Car& car = carAtFifty();
        for (int i = 1; i <= 50; ++i) world.track.waypoints[i] = {static_cast<std::int16_t>(49 + i % 3), 50};
        world.track.waypointCount = c.count;
        car.nextWaypoint = c.next;
        car.heading = c.heading;
        randSeed = 5;
        steerComputerCar(world, car, randSeed);
        EXPECT_EQ(car.nextWaypoint, c.nextAfter);
        EXPECT_EQ(car.heading, c.headingAfter);
        EXPECT_EQ(randSeed, 5u);
    }
}

TEST(Driver, RouteLength) {
    struct Case {
        std::int16_t count;
        int length;
    };
    constexpr Case cases[] = {{0, 50},  {1, 50},  {2, 2},   {3, 3},       {49, 49},
                              {50, 50}, {51, 50}, {-1, 50}, {-32768, 50}, {32767, 50}};
    for (const Case& c : cases) {
        fixture::roadWorld();
        world.track.waypointCount = c.count;
        EXPECT_EQ(routeLength(world.track), c.length) << "count " << c.count;
    }
}

// One blocked cell around the car; the aim heading is blocked and the first detour decides.
// first/second: the headings for a coin flip of 0 and of 1 (equal when the waypoint decides
// without a flip); flips: how many coin flips the call draws.
struct DetourCase {
    const char* what;
    const char* map[3];  // the car's neighbourhood, the car in the middle
    std::int16_t wx, wy;
    std::int16_t first, second;
    int flips;
};

const DetourCase detours[] = {
    {"north, waypoint east of the column", {".#.", "...", "..."}, 51, 45, 1, 1, 0},
    {"north, waypoint west of the column", {".#.", "...", "..."}, 49, 45, 7, 7, 0},
    {"north, waypoint in the column", {".#.", "...", "..."}, 50, 45, 1, 7, 1},
    {"north-east", {"..#", "...", "..."}, 45 + 10, 45, 0, 2, 1},
    {"east, waypoint south of the row", {"...", "..#", "..."}, 60, 51, 3, 3, 0},
    {"east, waypoint north of the row", {"...", "..#", "..."}, 60, 49, 1, 1, 0},
    {"east, waypoint in the row", {"...", "..#", "..."}, 60, 50, 1, 3, 1},
    {"south-east", {"...", "...", "..#"}, 60, 60, 2, 4, 1},
    {"south, waypoint east of the column", {"...", "...", ".#."}, 51, 60, 3, 3, 0},
    {"south, waypoint west of the column", {"...", "...", ".#."}, 49, 60, 5, 5, 0},
    {"south, waypoint in the column", {"...", "...", ".#."}, 50, 60, 5, 3, 1},
    {"south-west", {"...", "...", "#.."}, 40, 60, 4, 6, 1},
    {"west, waypoint south of the row", {"...", "#..", "..."}, 40, 51, 5, 5, 0},
    {"west, waypoint north of the row", {"...", "#..", "..."}, 40, 49, 7, 7, 0},
    // West level with its waypoint turns to 5 or 3, not 5 or 7.
    {"west, waypoint in the row", {"...", "#..", "..."}, 40, 50, 5, 3, 1},
    {"north-west", {"#..", "...", "..."}, 40, 40, 0, 6, 1},
};

TEST(Driver, FirstDetourTurnsByTheWaypointOrByACoin) {
    for (const DetourCase& c : detours) {
        for (std::uint32_t seed : {1u, 2u, 3u, 4u, 7u, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", seed " << seed);
            Car& car = carAtFifty();
            fixture::paintMap(world.track.grid, 49, 49, {c.map[0], c.map[1], c.map[2]});
            world.track.waypointCount = 10;
            world.track.waypoints[1] = {c.wx, c.wy};
            Coins coins{seed};
            const int flip = c.flips > 0 ? coins.flip() : 0;
            randSeed = seed;
            steerComputerCar(world, car, randSeed);
            EXPECT_EQ(car.heading, flip == 0 ? c.first : c.second);
            EXPECT_EQ(randSeed, coins.seed) << "random numbers drawn";
        }
    }
}

// The first detour compares with the waypoint the index points at after the wrap of the route.
TEST(Driver, DetourComparesWithTheWaypointAfterTheWrap) {
    Car& car = carAtFifty();
    world.track.grid[51][50] = 10;  // east blocked
    world.track.waypointCount = 5;
    world.track.waypoints[4] = {51, 51};
    world.track.waypoints[5] = {60, 50};  // east: aim 2; level with the car, it would take a coin
    world.track.waypoints[1] = {40, 60};  // south of the car: east turns to 3 without a coin
    car.nextWaypoint = 4;
    randSeed = 42;
    steerComputerCar(world, car, randSeed);
    EXPECT_EQ(car.nextWaypoint, 1);
    EXPECT_EQ(car.heading, 3);
    EXPECT_EQ(randSeed, 42u);
}

// Cars block the detour just as trees do.
TEST(Driver, CarsCountAsObstacles) {
    for (int other : {1, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << "car " << other);
        Car& car = carAtFifty();
        world.cars[other].x = 51;
        world.cars[other].y = 50;
        world.track.waypointCount = 10;
        world.track.waypoints[1] = {60, 51};
        steerComputerCar(world, car, randSeed);
        EXPECT_EQ(car.heading, 3);
    }
}

// The detour tables as the game's rules give them: the first phase (guided by the waypoint
// for the four straight headings, a coin for the diagonals) and the second (always a coin).
struct Pair {
    int first, second;
};
constexpr Pair guidedDiagonal[8] = {{}, {0, 2}, {}, {2, 4}, {}, {4, 6}, {}, {0, 6}};
constexpr Pair randomTable[8] = {{1, 7}, {0, 2}, {1, 3}, {2, 4}, {5, 3}, {4, 6}, {5, 3}, {0, 6}};

int expectedGuided(int h, int carX, int carY, Cell w, Coins& coins) {
    auto pick = [&](Pair p) { return coins.flip() == 0 ? p.first : p.second; };
    switch (h) {
        case 0: return w.x > carX ? 1 : w.x < carX ? 7 : pick({1, 7});
        case 2: return w.y > carY ? 3 : w.y < carY ? 1 : pick({1, 3});
        case 4: return w.x > carX ? 3 : w.x < carX ? 5 : pick({5, 3});
        case 6: return w.y > carY ? 5 : w.y < carY ? 7 : pick({5, 3});
        default: return pick(guidedDiagonal[h]);
    }
}

// Boxed in on all sides: three guided and three random replacements, whatever the seed; the
// last heading stays as it came out, blocked.
TEST(Driver, BoxedInMakesSixReplacements) {
    const Cell ws[] = {{50, 40}, {55, 40}, {45, 40}, {60, 50}, {60, 45}, {60, 55}, {50, 60}, {55, 60},
                       {40, 50}, {40, 55}, {40, 45}, {40, 40}, {60, 60}, {40, 60}, {60, 40}};
    for (const Cell w : ws) {
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(::testing::Message() << "waypoint (" << w.x << "," << w.y << ") seed " << seed);
            Car& car = carAtFifty();
            fixture::paintMap(world.track.grid, 49, 49, {"###", "# #", "###"});
            world.track.waypointCount = 10;
            world.track.waypoints[1] = w;
            const int dx = 50 - w.x, dy = 50 - w.y;
            const int aim = dx <= -2  ? (dy <= -2  ? 3
                                         : dy >= 2 ? 1
                                                   : 2)
                            : dx >= 2 ? (dy <= -2  ? 5
                                         : dy >= 2 ? 7
                                                   : 6)
                                      : (dy <= -2 ? 4 : 0);
            Coins coins{seed};
            int h = aim;
            for (int i = 0; i < 3; ++i) h = expectedGuided(h, 50, 50, w, coins);
            for (int i = 0; i < 3; ++i) h = coins.flip() == 0 ? randomTable[h].first : randomTable[h].second;
            randSeed = seed;
            steerComputerCar(world, car, randSeed);
            EXPECT_EQ(car.heading, h);
            EXPECT_EQ(randSeed, coins.seed);
        }
    }
}

// A chain through both phases: each replacement is probed again; the first free heading ends
// the chain, also when it is found in the second phase.
TEST(Driver, DetoursChainUntilAFreeHeading) {
    struct Case {
        const char* what;
        const char* map[3];
        Cell w;
    };
    const Case cases[] = {
        {"only south-west free", {"###", "# #", ".##"}, {50, 40}},
        {"only south free", {"###", "# #", "#.#"}, {50, 40}},
        {"only west free", {"###", ". #", "###"}, {60, 50}},
        {"only east free", {"###", "# .", "###"}, {40, 45}},
        {"only north-east free", {"##.", "# #", "###"}, {50, 60}},
        {"north and north-east and east blocked", {".##", ". #", "..."}, {50, 40}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 0; seed < 64; ++seed) {
            SCOPED_TRACE(::testing::Message() << c.what << " seed " << seed);
            Car& car = carAtFifty();
            fixture::paintMap(world.track.grid, 49, 49, {c.map[0], c.map[1], c.map[2]});
            world.track.waypointCount = 10;
            world.track.waypoints[1] = c.w;
            auto blocked = [&](int h) {
                const Step s = headingStep(h);
                return c.map[1 + s.dy][1 + s.dx] == '#';
            };
            const int dx = 50 - c.w.x, dy = 50 - c.w.y;
            int h = dx <= -2  ? (dy <= -2  ? 3
                                 : dy >= 2 ? 1
                                           : 2)
                    : dx >= 2 ? (dy <= -2  ? 5
                                 : dy >= 2 ? 7
                                           : 6)
                              : (dy <= -2 ? 4 : 0);
            Coins coins{seed};
            for (int i = 0; i < 3; ++i)
                if (blocked(h)) h = expectedGuided(h, 50, 50, c.w, coins);
            for (int i = 0; i < 3; ++i)
                if (blocked(h)) h = coins.flip() == 0 ? randomTable[h].first : randomTable[h].second;
            randSeed = seed;
            steerComputerCar(world, car, randSeed);
            EXPECT_EQ(car.heading, h);
            EXPECT_EQ(randSeed, coins.seed);
        }
    }
}

// Heading 8 has no row in either table: a waypoint off the grid gives it, both phases pass it
// on without a coin, and the last step makes it north.
TEST(Driver, AimEightPassesBothPhasesAndBecomesNorth) {
    Car& car = carAtFifty();
    world.track.grid[50][49] = 10;  // north blocked: the final 0 is not probed again
    world.track.waypointCount = 10;
    world.track.waypoints[1] = {300, 50};
    randSeed = 77;
    steerComputerCar(world, car, randSeed);
    EXPECT_EQ(car.heading, 0);
    EXPECT_EQ(randSeed, 77u);
}

}  // namespace

namespace {

// The wide edition's parked cars are steered every pass: a cell outside the grid counts as
// blocked (row and column 0 hold road in memory, so reading them would find them free).
TEST(Driver, ParkedCarsTreatCellsOutsideTheGridAsBlocked) {
    struct Case {
        int car;
        std::int16_t x, y;
        Cell w;
        std::int16_t heading;
    };
    constexpr Case cases[] = {
        {2, 0, 53, {1, 40}, 1},   // north leaves the grid: guided to north-east
        {2, 0, 53, {1, 70}, 3},   // south leaves the grid: guided to south-east
        {2, 0, 53, {40, 53}, 2},  // east enters the grid
        {4, 57, 0, {40, 1}, 5},   // west leaves the grid: guided to south-west
        {4, 57, 0, {57, 40}, 4},  // south enters the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car " << c.car << " waypoint (" << c.w.x << "," << c.w.y << ")");
        fixture::roadWorld();
        Car& car = world.cars[c.car];
        car.x = c.x;
        car.y = c.y;
        car.heading = 8;
        car.nextWaypoint = 1;
        for (int k = 1; k <= 4; ++k)
            if (k != c.car) world.cars[k].x = world.cars[k].y = static_cast<std::int16_t>(60 + k);
        world.track.waypoints[1] = c.w;
        world.track.waypointCount = 10;
        randSeed = 3;
        steerComputerCar(world, car, randSeed);
        EXPECT_EQ(car.heading, c.heading);
        EXPECT_EQ(randSeed, 3u);
        EXPECT_EQ(car.x, c.x);
        EXPECT_EQ(car.y, c.y);
    }
}

}  // namespace
