// SPDX-License-Identifier: GPL-3.0-or-later
// The move rules: the computer move (probeMove, moveComputerCar) and the player move's tests
// of the view cars: border limits on both sides, occupancy, passability, headings outside 0..7.
#include "core/cell_moves.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/world.h"
#include "support/race_fixture.h"

namespace {

struct MoveCase {
    std::int16_t x, y, heading;
    bool refused;
};

// The computer move: rows 5 to 90 and columns 8 to 90, north-west alone stopping at row 8;
// each limit tested from the last cell that may move and the first that may not, and the
// side a heading does not limit tested at the grid's edge.
constexpr MoveCase computerMoves[] = {
    // north: y > 5, no column limit
    {50, 6, 0, false},
    {50, 5, 0, true},
    {95, 50, 0, false},
    {99, 50, 0, false},
    {1, 50, 0, false},
    // north-east: y > 5 and x < 90
    {50, 6, 1, false},
    {50, 5, 1, true},
    {89, 50, 1, false},
    {90, 50, 1, true},
    {1, 99, 1, false},
    // east: y > 5 and x < 90
    {50, 6, 2, false},
    {50, 5, 2, true},
    {89, 50, 2, false},
    {90, 50, 2, true},
    {1, 99, 2, false},
    // south-east: y < 90 and x < 90
    {50, 89, 3, false},
    {50, 90, 3, true},
    {89, 50, 3, false},
    {90, 50, 3, true},
    {1, 1, 3, false},
    // south: y < 90 and x < 90
    {50, 89, 4, false},
    {50, 90, 4, true},
    {89, 50, 4, false},
    {90, 50, 4, true},
    {1, 1, 4, false},
    // south-west: y < 90 and x > 8
    {50, 89, 5, false},
    {50, 90, 5, true},
    {9, 50, 5, false},
    {8, 50, 5, true},
    {99, 1, 5, false},
    // west: y < 90 and x > 8
    {50, 89, 6, false},
    {50, 90, 6, true},
    {9, 50, 6, false},
    {8, 50, 6, true},
    {99, 1, 6, false},
    // north-west: y > 8 (not 5) and x > 8
    {50, 9, 7, false},
    {50, 8, 7, true},
    {50, 6, 7, true},
    {9, 50, 7, false},
    {8, 50, 7, true},
    {99, 99, 7, false},
};

// The player move keeps a view car's cell within 10 to 90: northward needs y >= 11,
// southward y <= 89, eastward x <= 89, westward x >= 11, a diagonal both of its own.
constexpr MoveCase playerMoves[] = {
    {50, 11, 0, false}, {50, 10, 0, true},  {95, 50, 0, false}, {5, 50, 0, false},  {50, 11, 1, false},
    {50, 10, 1, true},  {89, 50, 1, false}, {90, 50, 1, true},  {89, 50, 2, false}, {90, 50, 2, true},
    {50, 5, 2, false},  {50, 95, 2, false}, {50, 89, 3, false}, {50, 90, 3, true},  {89, 50, 3, false},
    {90, 50, 3, true},  {50, 89, 4, false}, {50, 90, 4, true},  {95, 50, 4, false}, {5, 50, 4, false},
    {50, 89, 5, false}, {50, 90, 5, true},  {11, 50, 5, false}, {10, 50, 5, true},  {11, 50, 6, false},
    {10, 50, 6, true},  {50, 95, 6, false}, {50, 5, 6, false},  {50, 11, 7, false}, {50, 10, 7, true},
    {11, 50, 7, false}, {10, 50, 7, true},
};

TEST(ComputerMove, BorderLimitsOfEveryHeading) {
    for (const MoveCase& c : computerMoves) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.x << "," << c.y << ") heading " << c.heading);
        fixture::roadWorld();
        EXPECT_EQ(probeMove(world, c.x, c.y, c.heading), c.refused);

        Car& car = world.cars[3];
        car.x = c.x;
        car.y = c.y;
        car.heading = c.heading;
        moveComputerCar(world, car);
        const Step s = headingStep(c.heading);
        EXPECT_EQ(car.x, c.refused ? c.x : c.x + s.dx);
        EXPECT_EQ(car.y, c.refused ? c.y : c.y + s.dy);
        EXPECT_EQ(car.heading, c.heading);
    }
}

TEST(PlayerMove, BorderLimitsOfEveryHeading) {
    for (const MoveCase& c : playerMoves) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.x << "," << c.y << ") heading " << c.heading);
        fixture::roadWorld();
        EXPECT_EQ(playerMoveRefused(world, c.x, c.y, c.heading), c.refused);
    }
}

// Another car on the target cell refuses the move, whichever of the four it is.
TEST(BothMoves, AnyCarOnTheTargetRefusesTheMove) {
    for (int other = 1; other <= 4; ++other) {
        for (std::int16_t h = 0; h < 8; ++h) {
            SCOPED_TRACE(::testing::Message() << "car " << other << " heading " << h);
            fixture::roadWorld();
            const Step s = headingStep(h);
            world.cars[other].x = static_cast<std::int16_t>(50 + s.dx);
            world.cars[other].y = static_cast<std::int16_t>(50 + s.dy);
            EXPECT_TRUE(probeMove(world, 50, 50, h));
            EXPECT_TRUE(playerMoveRefused(world, 50, 50, h));
            // The same car one cell further on leaves the target free.
            world.cars[other].x = static_cast<std::int16_t>(50 + 2 * s.dx);
            world.cars[other].y = static_cast<std::int16_t>(50 + 2 * s.dy);
            EXPECT_FALSE(probeMove(world, 50, 50, h));
            EXPECT_FALSE(playerMoveRefused(world, 50, 50, h));
        }
    }
}

TEST(BothMoves, OnlyCodesBelowTenArePassable) {
    struct Tile {
        TileCode code;
        bool refused;
    };
    constexpr Tile tiles[] = {{0, false}, {5, false}, {9, false},    {10, true},  {11, true},     {14, true},
                              {15, true}, {16, true}, {32767, true}, {-1, false}, {-32768, false}};
    for (const Tile& t : tiles) {
        for (std::int16_t h = 0; h < 8; ++h) {
            SCOPED_TRACE(::testing::Message() << "code " << t.code << " heading " << h);
            fixture::roadWorld();
            const Step s = headingStep(h);
            world.track.grid[50 + s.dx][50 + s.dy] = t.code;
            EXPECT_EQ(probeMove(world, 50, 50, h), t.refused);
            EXPECT_EQ(playerMoveRefused(world, 50, 50, h), t.refused);
            // Only the target cell counts.
            EXPECT_FALSE(probeMove(world, 50, 50, static_cast<std::int16_t>((h + 4) % 8)));
        }
    }
}

TEST(ComputerMove, ARefusedMoveChangesNothing) {
    struct Case {
        const char* what;
        std::int16_t x, y, heading;
    };
    constexpr Case refused[] = {
        {"heading 8", 50, 50, 8},           {"heading 9", 50, 50, 9},
        {"heading -1", 50, 50, -1},         {"heading 16", 50, 50, 16},
        {"heading -32768", 50, 50, -32768}, {"heading 32767", 50, 50, 32767},
        {"tree ahead", 50, 50, 2},          {"border", 50, 5, 0},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        fixture::roadWorld();
        world.track.grid[51][50] = 10;
        Car& car = world.cars[4];
        car = Car{};
        car.x = c.x;
        car.y = c.y;
        car.heading = c.heading;
        car.tick = 7;
        car.prevX = 3;
        car.prevY = 4;
        car.spriteHeading = 6;
        const Car was = car;
        moveComputerCar(world, car);
        EXPECT_EQ(car.x, was.x);
        EXPECT_EQ(car.y, was.y);
        EXPECT_EQ(car.heading, was.heading);
        EXPECT_EQ(car.tick, 7);
        EXPECT_EQ(car.prevX, 3);
        EXPECT_EQ(car.prevY, 4);
        EXPECT_EQ(car.spriteHeading, 6);
        EXPECT_TRUE(probeMove(world, c.x, c.y, c.heading));
    }
}

TEST(BothMoves, HeadingsOutsideZeroToSevenNeverMove) {
    for (std::int16_t h : {std::int16_t{8}, std::int16_t{9}, std::int16_t{-1}, std::int16_t{-8}, std::int16_t{32767}}) {
        SCOPED_TRACE(::testing::Message() << "heading " << h);
        fixture::roadWorld();
        EXPECT_TRUE(probeMove(world, 50, 50, h));
        EXPECT_TRUE(playerMoveRefused(world, 50, 50, h));
    }
}

// An allowed move touches nothing but the position.
TEST(ComputerMove, AnAllowedMoveKeepsTheOtherFields) {
    fixture::roadWorld();
    Car& car = world.cars[3];
    car.x = 50;
    car.y = 50;
    car.heading = 3;
    car.tick = 5;
    car.spriteHeading = 2;
    moveComputerCar(world, car);
    EXPECT_EQ(car.x, 51);
    EXPECT_EQ(car.y, 51);
    EXPECT_EQ(car.heading, 3);
    EXPECT_EQ(car.tick, 5);
    EXPECT_EQ(car.spriteHeading, 2);
    EXPECT_EQ(car.prevX, 0);
    EXPECT_EQ(car.prevY, 0);
}

// Cars parked outside the grid (the wide edition's cars 2 and 4 in column 0 and row 0): a target
// outside the grid is blocked, although the cells of row and column 0 hold road in memory; a
// target inside the grid follows the rule.
TEST(ComputerMove, TargetsOutsideTheGridAreBlockedAndNeverRead) {
    struct Case {
        std::int16_t x, y, heading;
        bool refused;
    };
    constexpr Case cases[] = {
        {0, 53, 0, true}, {0, 53, 4, true}, {0, 53, 3, false}, {0, 53, 2, false}, {0, 53, 1, false}, {0, 53, 5, true},
        {0, 53, 6, true}, {0, 53, 7, true}, {57, 0, 6, true},  {57, 0, 4, false}, {57, 0, 3, false}, {57, 0, 5, false},
        {57, 0, 0, true}, {57, 0, 2, true}, {0, 0, 3, false},  {0, 0, 4, true},   {0, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.x << "," << c.y << ") heading " << c.heading);
        fixture::roadWorld();
        // Keep the cars' parking places (0, 0) off the targets tested.
        for (int k = 1; k <= 4; ++k) world.cars[k].x = world.cars[k].y = 60;
        world.cars[4].x = 61;
        world.cars[3].x = 62;
        world.cars[2].x = 63;
        EXPECT_EQ(probeMove(world, c.x, c.y, c.heading), c.refused);
    }
}

}  // namespace
