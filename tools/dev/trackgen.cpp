// SPDX-License-Identifier: GPL-3.0-or-later
// trackgen: lays out the first versions of the shipped tracks as track sources: a circuit of
// road four cells wide along a closed line of corner points, shoulders beside it, woods and
// water around it, jumps and fords on it, a finish line and checkpoint gates sealed by trees,
// and waypoints along the middle of the road. Run once by hand; the sources it wrote were then
// tuned and are what the data build compiles.
//   trackgen OUTDIR     writes OUTDIR/NAME.track for every track
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/picture_text.h"
#include "tools/tool_help.h"
#include "tools/track_text.h"

namespace {

enum Code : TileCode {
    Road = 0,
    Grass = 1,
    Sand = 2,
    Mud = 3,
    Shallow = 4,
    Jump = 5,
    Tree = 10,
    Deep = 11,
    Hole = 12,
    Pine = 13,
    Bush = 14
};

struct Point {
    int x, y;
};

double noise(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Smooth noise for woods and meadows: bilinear between lattice values.
double smooth(int x, int y, int salt, int period) {
    const int gx = x / period, gy = y / period;
    const double fx = (x % period) / static_cast<double>(period), fy = (y % period) / static_cast<double>(period);
    const double a = noise(gx, gy, salt), b = noise(gx + 1, gy, salt), c = noise(gx, gy + 1, salt),
                 d = noise(gx + 1, gy + 1, salt);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

struct Builder {
    std::unique_ptr<Track> t = std::make_unique<Track>();
    bool road[gridSize + 2][gridSize + 2] = {};
    std::vector<Point> route;  // the centre line, corner points in driving order
    int salt;

    explicit Builder(int s) : salt(s) { std::memset(t.get(), 0, sizeof(Track)); }

    TileCode& at(int x, int y) { return t->grid[x][y]; }
    bool inside(int x, int y) const { return insideGrid(x, y); }

    // Woods: a mix of the three trees in patches.
    void woods(int pineShare, int bushShare) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                const double kind = smooth(x, y, salt, 7) * 100;
                const double speck = noise(x, y, salt + 3) * 100;
                TileCode c = Tree;
                if (kind < pineShare)
                    c = Pine;
                else if (kind > 100 - bushShare)
                    c = Bush;
                if (speck < 12) c = c == Tree ? Pine : Tree;
                at(x, y) = c;
            }
    }

    // Clearings in the woods: meadows of grass with patches of sand and mud and a tree here
    // and there. They lie behind the tree line along the road, so no car reaches them.
    void clearings(double share, TileCode ground, TileCode other) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                if (smooth(x, y, salt + 11, 9) >= share) continue;
                TileCode c = smooth(x, y, salt + 17, 5) < 0.3 ? other : ground;
                if (noise(x, y, salt + 19) < 0.06) c = (x + y) % 2 ? Tree : Bush;
                at(x, y) = c;
            }
    }

    // A tree line just beyond the shoulders, except on the cells that `keep` spares.
    void treeLine(int width, const std::function<bool(TileCode)>& keep) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                if (road[x][y] || !isPassable(at(x, y)) || keep(at(x, y))) continue;
                if (roadDistance(x, y, width + 1) != width + 1) continue;
                const double n = noise(x, y, salt + 23);
                at(x, y) = n < 0.5 ? Tree : n < 0.8 ? Pine : Bush;
            }
    }

    // Road four cells wide: a centre point (px, py) covers columns px - 1 .. px + 2 and rows
    // py - 1 .. py + 2.
    void stamp(int px, int py) {
        for (int x = px - 1; x <= px + 2; ++x)
            for (int y = py - 1; y <= py + 2; ++y)
                if (inside(x, y)) road[x][y] = true;
    }

    static std::vector<Point> line(Point a, Point b) {
        std::vector<Point> out;
        const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int i = 0; i <= n; ++i)
            out.push_back({a.x + static_cast<int>(std::lround((b.x - a.x) * i / static_cast<double>(n ? n : 1))),
                           a.y + static_cast<int>(std::lround((b.y - a.y) * i / static_cast<double>(n ? n : 1)))});
        return out;
    }

    void circuit(const std::vector<Point>& corners) {
        route = corners;
        for (std::size_t i = 0; i < corners.size(); ++i)
            for (Point p : line(corners[i], corners[(i + 1) % corners.size()])) stamp(p.x, p.y);
    }

    int roadDistance(int x, int y, int reach) const {
        int best = reach + 1;
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy) {
                const int ax = x + dx, ay = y + dy;
                if (insideGrid(ax, ay) && road[ax][ay]) best = std::min(best, std::max(std::abs(dx), std::abs(dy)));
            }
        return best;
    }

    // Shoulders of the given ground beside the road, `width` cells, with a tree now and then
    // on their outer cells.
    void shoulders(int width, TileCode ground, int treeEvery) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                if (road[x][y]) continue;
                const int d = roadDistance(x, y, width);
                if (d > width) continue;
                at(x, y) = ground;
                if (treeEvery > 0 && d == width && (x * 7 + y * 13) % treeEvery == 0)
                    at(x, y) = (x + y) % 3 ? Tree : Bush;
            }
    }

    void paintRoad() {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y)
                if (road[x][y]) at(x, y) = Road;
    }

    // Fills cells inside a disc that pass the test.
    void disc(double cx, double cy, double r, TileCode c, bool overRoad = false, bool overPassable = true) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y) {
                if (std::hypot(x - cx, y - cy) > r) continue;
                if (road[x][y] && !overRoad) continue;
                if (!overPassable && isPassable(at(x, y))) continue;
                at(x, y) = c;
            }
    }

    // Only where the ground is passable off the road (shoulders, meadows).
    void patch(double cx, double cy, double r, TileCode c) {
        for (int x = 1; x <= gridSize; ++x)
            for (int y = 1; y <= gridSize; ++y)
                if (std::hypot(x - cx, y - cy) <= r && !road[x][y] && isPassable(at(x, y))) at(x, y) = c;
    }

    // Road cells in a rectangle become the code (jumps, fords, mud on the road).
    void onRoad(int x0, int y0, int x1, int y1, TileCode c) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (inside(x, y) && road[x][y]) at(x, y) = c;
    }

    void rect(int x0, int y0, int x1, int y1, TileCode c) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (inside(x, y) && !road[x][y]) at(x, y) = c;
    }

    // A line of cells across a vertical road (row y) or a horizontal one (column x), sealed
    // on both sides by trees up to the first cell that blocks already, so that a car can only
    // pass it by standing on one of its road cells.
    std::vector<Point> gate(Point centre, bool acrossVerticalRoad) {
        std::vector<Point> cells;
        const int sx = acrossVerticalRoad ? 1 : 0, sy = acrossVerticalRoad ? 0 : 1;
        for (int k = -1; k <= 2; ++k) cells.push_back({centre.x + sx * k, centre.y + sy * k});
        for (int dir : {-1, 1}) {
            Point p = dir < 0 ? cells.front() : cells.back();
            for (int n = 0; n < 20; ++n) {
                p = {p.x + sx * dir, p.y + sy * dir};
                if (!inside(p.x, p.y) || !isPassable(at(p.x, p.y)) || road[p.x][p.y]) break;
                at(p.x, p.y) = (n % 2) ? Pine : Tree;
            }
        }
        return cells;
    }

    void finishLine(Point centre, int heading) {
        const std::vector<Point> cells = gate(centre, heading == 0 || heading == 4);
        for (int k = 0; k < 4; ++k)
            t->startCells[k + 1] = {static_cast<std::int16_t>(cells[static_cast<std::size_t>(k)].x),
                                    static_cast<std::int16_t>(cells[static_cast<std::size_t>(k)].y),
                                    static_cast<std::int16_t>(heading)};
    }

    void checkpoints(Point a, bool aVertical, Point b, bool bVertical) {
        int k = 1;
        for (Point p : gate(a, aVertical))
            t->checkpoints[k++] = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
        for (Point p : gate(b, bVertical))
            t->checkpoints[k++] = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
    }

    // Waypoints along the centre line from the point `from` (on the first leg), at most
    // `spacing` cells apart, every corner among them; the first is repeated at the end,
    // because the driver aims at the last one for a single pass only.
    void waypoints(Point from, int spacing) {
        std::vector<Point> path;
        const std::size_t n = route.size();
        path.push_back(from);
        for (std::size_t i = 1; i <= n; ++i) path.push_back(route[i % n]);
        path.push_back(from);
        std::vector<Point> wps;
        for (;; ++spacing) {
            wps.clear();
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                const Point a = path[i], b = path[i + 1];
                const int len = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
                const int parts = std::max(1, (len + spacing - 1) / spacing);
                for (int k = 1; k <= parts; ++k)
                    wps.push_back({a.x + (b.x - a.x) * k / parts, a.y + (b.y - a.y) * k / parts});
            }
            if (wps.size() <= 49) break;
        }
        int k = 1;
        for (Point p : wps) t->waypoints[k++] = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
        t->waypoints[k] = t->waypoints[1];
        t->waypointCount = static_cast<std::int16_t>(k);
    }
};

void save(const std::string& dir, const std::string& name, const Builder& b) {
    const std::string path = dir + "/" + name + ".track";
    if (!writeTextFile(path, formatTrackText(*b.t, name))) {
        std::fprintf(stderr, "trackgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The default track: an L-shaped park circuit; the finish line lies across the start
// straight at row 53, columns 54 to 57, where the cars also stand without a named track.
void zakl(const std::string& dir) {
    Builder b(101);
    b.woods(25, 25);
    b.clearings(0.45, Grass, Sand);
    b.circuit({{55, 62},
               {55, 44},
               {51, 40},
               {26, 40},
               {22, 36},
               {22, 20},
               {26, 16},
               {38, 16},
               {42, 21},
               {50, 21},
               {54, 16},
               {80, 16},
               {84, 20},
               {84, 80},
               {80, 84},
               {59, 84},
               {55, 80}});
    b.shoulders(3, Grass, 5);
    // A lake in the pocket of the L and a pond in the big loop.
    b.disc(32, 64, 15.5, Shallow, false, false);
    b.disc(32, 64, 13, Deep);
    b.disc(70, 50, 7, Deep);
    b.patch(66, 30, 6, Sand);
    b.patch(70, 78, 5, Mud);
    b.treeLine(3, [](TileCode) { return false; });
    b.paintRoad();
    b.onRoad(83, 34, 86, 34, Jump);
    b.onRoad(83, 64, 86, 64, Jump);
    b.onRoad(60, 82, 72, 86, Mud);
    b.onRoad(19, 37, 27, 43, Sand);
    b.finishLine({55, 53}, 0);
    b.checkpoints({84, 45}, true, {70, 84}, false);
    b.waypoints({55, 50}, 7);
    save(dir, "zakl", b);
}

// e: a forest circuit of conifers with a lake inside its upper loop and a ford.
void e(const std::string& dir) {
    Builder b(202);
    b.woods(60, 10);
    b.clearings(0.35, Grass, Mud);
    b.circuit({{20, 72},
               {20, 28},
               {28, 20},
               {72, 20},
               {80, 28},
               {80, 42},
               {72, 50},
               {44, 50},
               {38, 56},
               {38, 64},
               {44, 70},
               {76, 70},
               {82, 76},
               {76, 84},
               {28, 84},
               {20, 76}});
    b.shoulders(2, Grass, 3);
    b.disc(50, 35, 11, Shallow, false, false);
    b.disc(50, 35, 9, Deep);
    b.disc(60, 77, 4.2, Shallow, false, false);
    b.disc(60, 77, 3, Deep);
    b.patch(26, 50, 6, Mud);
    b.treeLine(2, [](TileCode) { return false; });
    b.paintRoad();
    b.onRoad(40, 18, 45, 23, Shallow);
    b.onRoad(19, 40, 22, 40, Jump);
    b.onRoad(55, 68, 60, 73, Mud);
    b.finishLine({20, 60}, 0);
    b.checkpoints({80, 35}, true, {60, 84}, false);
    b.waypoints({20, 57}, 7);
    save(dir, "e", b);
}

// b: a serpentine of hairpins through sand and mud, holes in the rough.
void bTrack(const std::string& dir) {
    Builder b(303);
    b.woods(20, 45);
    b.clearings(0.5, Sand, Mud);
    b.circuit({{16, 70},
               {16, 20},
               {22, 14},
               {34, 14},
               {40, 20},
               {40, 50},
               {46, 56},
               {52, 56},
               {58, 50},
               {58, 20},
               {64, 14},
               {78, 14},
               {84, 20},
               {84, 80},
               {78, 86},
               {22, 86},
               {16, 80}});
    b.shoulders(2, Sand, 4);
    for (Point p : {Point{28, 40}, Point{28, 60}, Point{71, 40}, Point{71, 62}, Point{49, 30}, Point{49, 72}})
        b.disc(p.x, p.y, 2.5, Hole);
    b.patch(28, 70, 8, Mud);
    b.patch(71, 30, 6, Grass);
    b.treeLine(2, [](TileCode) { return false; });
    b.paintRoad();
    b.onRoad(14, 13, 24, 18, Sand);
    b.onRoad(38, 52, 60, 58, Mud);
    b.onRoad(57, 35, 60, 35, Jump);
    b.onRoad(83, 50, 86, 50, Jump);
    b.onRoad(30, 84, 40, 88, Mud);
    b.finishLine({16, 50}, 0);
    b.checkpoints({84, 60}, true, {50, 86}, false);
    b.waypoints({16, 47}, 7);
    save(dir, "b", b);
}

// beach: along the coast, the sea to the east, a lagoon inside, shallows to drive through.
void beach(const std::string& dir) {
    Builder b(404);
    b.woods(5, 70);
    b.clearings(0.45, Sand, Grass);
    b.circuit({{22, 70}, {22, 24}, {30, 16}, {66, 16}, {74, 24}, {74, 76}, {66, 84}, {30, 84}, {22, 76}});
    b.shoulders(3, Sand, 6);
    // The sea: deep beyond column 82, shallows toward the beach.
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y) {
            const int coast = 80 + static_cast<int>(3 * std::sin(y / 6.0));
            if (x >= coast + 2)
                b.at(x, y) = Deep;
            else if (x >= coast && !b.road[x][y])
                b.at(x, y) = Shallow;
        }
    b.disc(48, 50, 20, Sand, false, false);
    b.disc(48, 50, 17, Shallow);
    b.disc(48, 50, 14, Deep);
    b.disc(48, 50, 4, Bush);
    b.treeLine(3, [](TileCode c) { return c == Shallow; });
    b.paintRoad();
    b.onRoad(72, 40, 77, 47, Shallow);
    b.onRoad(40, 82, 46, 87, Sand);
    b.onRoad(21, 36, 24, 36, Jump);
    b.finishLine({22, 55}, 0);
    b.checkpoints({74, 60}, true, {48, 16}, false);
    b.waypoints({22, 52}, 7);
    save(dir, "beach", b);
}

// osm: a figure of eight; both diagonals cross in the middle of the map.
void osm(const std::string& dir) {
    Builder b(505);
    b.woods(30, 30);
    b.clearings(0.45, Grass, Sand);
    b.circuit({{14, 66},
               {14, 34},
               {20, 28},
               {28, 28},
               {38, 38},
               {62, 62},
               {72, 72},
               {80, 72},
               {86, 66},
               {86, 34},
               {80, 28},
               {72, 28},
               {62, 38},
               {38, 62},
               {28, 72},
               {20, 72}});
    b.shoulders(2, Grass, 4);
    b.disc(30, 50, 6, Deep);
    b.disc(70, 50, 6, Deep);
    b.patch(50, 30, 5, Sand);
    b.patch(50, 70, 5, Sand);
    b.treeLine(2, [](TileCode) { return false; });
    b.paintRoad();
    b.onRoad(13, 40, 16, 40, Jump);
    b.onRoad(85, 60, 88, 60, Jump);
    b.finishLine({14, 50}, 0);
    b.checkpoints({86, 44}, true, {86, 56}, true);
    b.waypoints({14, 47}, 7);
    save(dir, "osm", b);
}

}  // namespace

constexpr const char* usage =
    "usage: trackgen OUTDIR\n"
    "Writes the first versions of the shipped tracks as sources, OUTDIR/NAME.track.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    zakl(dir);
    e(dir);
    bTrack(dir);
    beach(dir);
    osm(dir);
    return 0;
}
