// SPDX-License-Identifier: GPL-3.0-or-later
// artgen: draws the first versions of the game's pictures as text sources (tiles for the four
// weathers and the north-facing cars). Run once by hand; the sources it wrote were then tuned
// and are what the data build uses.
//   artgen OUTDIR      writes OUTDIR/tiles/{s,w,o,c}/NAME.txt and OUTDIR/cars/SET.txt
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/picture_text.h"
#include "tools/tool_help.h"

namespace {

constexpr int tile = 40;

// A repeatable noise value in [0, 1) for a pixel and a salt; a tile edge wraps onto its
// opposite edge, so every texture built from it repeats without a seam.
double noise(int x, int y, int salt) {
    x = ((x % tile) + tile) % tile;
    y = ((y % tile) + tile) % tile;
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

struct Canvas {
    int size;
    std::uint8_t px[tile][tile]{};  // [row][column]
    explicit Canvas(int s) : size(s) {}
    void set(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < size && y < size) px[y][x] = static_cast<std::uint8_t>(c);
    }
    void setWrapped(int x, int y, int c) {
        px[((y % size) + size) % size][((x % size) + size) % size] = static_cast<std::uint8_t>(c);
    }
    int get(int x, int y) const { return px[y][x]; }
    Picture picture() const {
        Picture p;
        p.size = size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) p.pixels.push_back(px[y][x]);
        return p;
    }
};

// The colours of one weather.
struct Weather {
    char letter;
    int road, roadLight, roadDark;
    int ground, groundLight, groundDark, groundDetail;  // grass
    int sand, sandLight, sandDark;
    int mud, mudLight, mudDark;
    int shallow, shallowLight, shallowDark;
    int deep, deepLight, deepDark, deepFoam;
    int shadow;  // the shadow a tree casts on the ground, dithered
    int treeFill, treeLight, treeDark, treeAccent;
    int pineFill, pineLight, pineDark;
    int bushFill, bushLight, bushDark, bushBerry;
    int rim, rimLight, pit, pitWall;
    int rampLight, rampMid, rampDark, rampStripe;
};

// Summer, winter, autumn and night.
const Weather weathers[] = {
    {'s', 8, 7,  0, 2,  10, 0,  14, 14, 15, 6, 6,  14, 0,  3, 11, 1,  1, 9, 0, 11,
     0,   2, 10, 0, 14, 2,  10, 0,  10, 15, 2, 12, 6,  14, 0, 8,  15, 7, 0, 14},
    {'w', 8, 9,  7, 15, 15, 7,  11, 14, 15, 7, 6,  15, 8,  11, 15, 9,  1,  9, 0, 15,
     7,   2, 15, 0, 7,  2,  15, 0,  8,  15, 0, 12, 8,  15, 0,  7,  15, 11, 8, 9},
    {'o', 8, 6,  0, 2,  6, 0,  14, 6, 14, 0, 6,  4, 0,  3, 9, 1,  1, 9, 0, 3,
     0,   4, 12, 0, 14, 2, 10, 0,  6, 14, 0, 12, 6, 14, 0, 8, 15, 7, 0, 12},
    {'c', 8, 1,  0, 0, 2, 0, 8, 6, 8, 0, 0,  6, 8, 1, 9, 0, 0, 1, 0, 9,
     0,   2, 10, 0, 8, 2, 3, 0, 2, 3, 0, 13, 8, 7, 0, 8, 7, 8, 0, 14},
};

// Ground textures, all seamless.

void roadTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double n = noise(x, y, salt);
            c.set(x, y, n < 0.05 ? w.roadLight : n < 0.11 ? w.roadDark : w.road);
        }
}

void grassTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) c.set(x, y, w.ground);
    // Blades: two pixels high, light above a dark root, scattered.
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double n = noise(x, y, salt);
            if (n < 0.10) {
                c.setWrapped(x, y, w.groundLight);
                c.setWrapped(x, y + 1, w.groundLight);
            } else if (n < 0.14) {
                c.setWrapped(x, y, w.groundDark);
            } else if (n < 0.155) {
                c.setWrapped(x, y, w.groundDetail);
            }
        }
}

void sandTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double n = noise(x, y, salt);
            c.set(x, y, n < 0.09 ? w.sandDark : n < 0.15 ? w.sandLight : w.sand);
        }
}

void mudTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) c.set(x, y, w.mud);
    // Clods: a dark lump with a light top-left pixel.
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double n = noise(x, y, salt);
            if (n < 0.05) {
                c.setWrapped(x, y, w.mudLight);
                c.setWrapped(x + 1, y + 1, w.mudDark);
                c.setWrapped(x + 1, y, w.mudDark);
                c.setWrapped(x, y + 1, w.mudDark);
            } else if (n < 0.12) {
                c.setWrapped(x, y, w.mudDark);
            }
        }
}

void shallowTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) c.set(x, y, w.shallow);
    // Calm ripples: short flat strokes.
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double n = noise(x, y, salt);
            if (n < 0.018) {
                for (int k = 0; k < 4; ++k) c.setWrapped(x + k, y, w.shallowLight);
            } else if (n < 0.03) {
                c.setWrapped(x, y, w.shallowDark);
            }
        }
}

void deepTexture(Canvas& c, const Weather& w, int salt) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            c.set(x, y, noise(x, y, salt + 7) < 0.35 && (x + y) % 2 == 0 ? w.deepDark : w.deep);
    // Waves: little arcs, light crest on top, dark trough below, on a fixed lattice with jitter
    // so that they never sit on a visible grid.
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 4; ++gx) {
            const int x = gx * 10 + (gy % 2) * 5 + static_cast<int>(noise(gx, gy, salt) * 4);
            const int y = gy * 8 + static_cast<int>(noise(gx, gy, salt + 1) * 3);
            c.setWrapped(x, y + 1, w.deepLight);
            c.setWrapped(x + 1, y, w.deepLight);
            c.setWrapped(x + 2, y, w.deepLight);
            c.setWrapped(x + 3, y, w.deepFoam);
            c.setWrapped(x + 4, y + 1, w.deepLight);
            c.setWrapped(x + 1, y + 1, w.deepDark);
            c.setWrapped(x + 2, y + 1, w.deepDark);
            c.setWrapped(x + 3, y + 1, w.deepDark);
        }
}

// Solid things: a shadow dithered onto the ground to the bottom right, then the thing itself.

void castShadow(Canvas& c, const Weather& w, const std::function<bool(int, int)>& inside, int offset) {
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            if (inside(x - offset, y - offset) && (x + y) % 2 == 0) c.set(x, y, w.shadow);
}

double distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

struct Blob {
    double x, y, r;
};

// A crown made of round clumps: outline, fill, a light top-left on each clump and dark
// dither on its bottom-right.
void drawClumps(Canvas& c, const Blob* blobs, int count, int fill, int light, int dark, int outline) {
    auto inBlob = [&](double x, double y, const Blob& b) { return distance(x, y, b.x, b.y) <= b.r; };
    auto inAny = [&](double x, double y) {
        for (int i = 0; i < count; ++i)
            if (inBlob(x, y, blobs[i])) return true;
        return false;
    };
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            if (!inAny(x, y)) continue;
            // The clump drawn last that holds the pixel decides its shading.
            int top = 0;
            for (int i = 0; i < count; ++i)
                if (inBlob(x, y, blobs[i])) top = i;
            const Blob& b = blobs[top];
            const double lx = (x - b.x) / b.r, ly = (y - b.y) / b.r;
            const double lit = -(lx + ly) * 0.7071;  // towards the top left
            int colour = fill;
            if (lit > 0.45 || (lit > 0.2 && (x + y) % 2 == 0))
                colour = light;
            else if (lit < -0.55 || (lit < -0.25 && (x + y) % 2 == 0))
                colour = dark;
            // The rim of each clump against the one below it.
            bool edge = !inAny(x - 1, y) || !inAny(x + 1, y) || !inAny(x, y - 1) || !inAny(x, y + 1);
            if (!edge) {
                const double d = distance(x, y, b.x, b.y);
                if (top > 0 && d > b.r - 1.0 && lit < 0.3) {
                    bool coversBelow = false;
                    for (int i = 0; i < top; ++i)
                        if (inBlob(x + 1, y + 1, blobs[i]) && !inBlob(x + 1, y + 1, b)) coversBelow = true;
                    if (coversBelow) colour = dark;
                }
            }
            c.set(x, y, edge ? outline : colour);
        }
}

// Whole-crown light from the top left: +1 on the lit rim, -1 on the far one.
double crownLight(double x, double y, double cx, double cy, double r) { return -((x - cx) + (y - cy)) / r * 0.7071; }

// The round leafy crown: one big lumpy disc, leaf clusters lit on their top left.
void drawTree(Canvas& c, const Weather& w) {
    grassTexture(c, w, 11);
    const double cx = 19.5, cy = 19.0;
    auto radius = [&](double a) { return 16.0 + 1.3 * std::sin(a * 7.0) + 0.8 * std::sin(a * 3.0 + 1.0); };
    auto inside = [&](int x, int y) { return distance(x, y, cx, cy) <= radius(std::atan2(y - cy, x - cx)); };
    castShadow(c, w, inside, 3);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const double lit = crownLight(x, y, cx, cy, 17.0);
            // Leaf clusters: a lattice of small bumps, each with its own lit top-left.
            const int lx = (x + 200) % 6, ly = (y + 200 + ((x + 200) / 6 % 2) * 3) % 6;
            const double bump = -((lx - 2.5) + (ly - 2.5)) / 3.5;
            const double v = lit * 1.2 + bump * 0.45;
            int colour = w.treeFill;
            if (v > 0.75)
                colour = w.treeLight;
            else if (v > 0.35)
                colour = (x + y) % 2 ? w.treeLight : w.treeFill;
            else if (v < -0.85)
                colour = w.treeDark;
            else if (v < -0.4)
                colour = (x + y) % 2 ? w.treeDark : w.treeFill;
            if (colour == w.treeFill && noise(x, y, 91) < 0.05) colour = w.treeAccent;
            c.set(x, y, edge ? 0 : colour);
        }
}

// The conifer seen from above: a star of branches in two tiers around a light tip.
void drawPine(Canvas& c, const Weather& w) {
    grassTexture(c, w, 12);
    const double cx = 19.5, cy = 19.5;
    auto star = [&](double a, double r0, double r1, double turn) {
        return r0 + (r1 - r0) * std::pow(std::abs(std::cos((a + turn) * 6.0)), 2.0);
    };
    auto outer = [&](int x, int y) {
        return distance(x, y, cx, cy) <= star(std::atan2(y - cy, x - cx), 13.0, 18.5, 0.0);
    };
    auto inner = [&](int x, int y) {
        return distance(x, y, cx, cy) <= star(std::atan2(y - cy, x - cx), 7.5, 11.5, 0.26);
    };
    castShadow(c, w, outer, 3);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            if (!outer(x, y)) continue;
            const double a = std::atan2(y - cy, x - cx), d = distance(x, y, cx, cy);
            const double lit = crownLight(x, y, cx, cy, d + 0.01);
            const bool edge = !outer(x - 1, y) || !outer(x + 1, y) || !outer(x, y - 1) || !outer(x, y + 1);
            int colour;
            if (inner(x, y)) {
                const bool innerEdge = !inner(x - 1, y) || !inner(x + 1, y) || !inner(x, y - 1) || !inner(x, y + 1);
                const bool spoke = std::abs(std::sin((a + 0.26) * 6.0)) < 0.2;
                colour = spoke && lit > -0.2 ? w.pineLight : w.pineFill;
                if (innerEdge && lit < 0.3) colour = w.pineDark;
                if (d < 2.2) colour = w.pineLight;
            } else {
                const bool spoke = std::abs(std::sin(a * 6.0)) < 0.16;
                colour = lit > 0.25 ? w.pineFill : (x + y) % 2 ? w.pineFill : w.pineDark;
                if (spoke) colour = lit > -0.3 ? w.pineLight : w.pineFill;
                if (lit < -0.5 && !spoke) colour = w.pineDark;
            }
            c.set(x, y, edge ? 0 : colour);
        }
}

// The bush: a ring of round clumps around a middle one, with berries.
void drawBush(Canvas& c, const Weather& w) {
    grassTexture(c, w, 13);
    Blob blobs[7];
    for (int k = 0; k < 6; ++k) {
        const double a = k * 1.0472 + 0.5;
        blobs[k] = {19.5 + 9.5 * std::cos(a), 19.5 + 9.5 * std::sin(a), 8.0};
    }
    // Drawn from the bottom right to the top left, so the lit clumps overlap the others.
    std::sort(blobs, blobs + 6, [](const Blob& p, const Blob& q) { return p.x + p.y > q.x + q.y; });
    blobs[6] = {19.5, 19.5, 8.5};
    auto inside = [&](int x, int y) {
        for (const Blob& b : blobs)
            if (distance(x, y, b.x, b.y) <= b.r) return true;
        return false;
    };
    castShadow(c, w, inside, 2);
    drawClumps(c, blobs, 7, w.bushFill, w.bushLight, w.bushDark, 0);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            if (inside(x, y) && c.get(x, y) == w.bushFill && noise(x, y, 71) < 0.05) c.set(x, y, w.bushBerry);
}

void drawHole(Canvas& c, const Weather& w) {
    mudTexture(c, w, 14);
    const double cx = 19.5, cy = 19.5;
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x) {
            const double d = distance(x, y, cx, cy);
            const double lit = -((x - cx) + (y - cy)) / (d + 0.001) * 0.7071;
            if (d <= 18.5 && d > 15.5) {
                // Raised rim, lit on its outer top-left.
                c.set(x, y, lit > 0.2 ? w.rimLight : lit < -0.3 ? 0 : w.rim);
            } else if (d <= 15.5) {
                // The far wall inside the pit catches the light on the bottom right.
                int colour = w.pit;
                if ((d > 12.0 && lit < -0.35) || (d > 10.0 && lit < -0.5 && (x + y) % 2 == 0)) colour = w.pitWall;
                c.set(x, y, colour);
            }
        }
}

void drawJump(Canvas& c, const Weather& w) {
    roadTexture(c, w, 1);
    // A ramp across the whole tile: a light leading edge, the striped slope, a dark drop.
    for (int x = 0; x < tile; ++x) {
        c.set(x, 12, w.rampDark);
        c.set(x, 13, w.rampLight);
        c.set(x, 14, w.rampLight);
        for (int y = 15; y <= 23; ++y) c.set(x, y, ((x + y) / 4) % 2 == 0 ? w.rampStripe : w.rampMid);
        c.set(x, 24, w.rampMid);
        c.set(x, 25, 0);
        c.set(x, 26, 0);
        if (x % 2 == 0) c.set(x, 27, 0);
    }
}

void drawCar(Canvas& c, int body, int light, int shade, int headlight) {
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) c.set(x, y, 8);
    // Wheels, black, sticking out of the body's sides.
    for (int y : {6, 20})
        for (int dy = 0; dy < 6; ++dy)
            for (int x : {6, 7, 8, 21, 22, 23}) c.set(x, y + dy, 0);
    // Body: a rounded rectangle, a little narrower at the nose.
    auto inBody = [&](int x, int y) {
        if (y < 2 || y > 27) return false;
        int left = 8, right = 21;
        if (y <= 3) {
            left = 10;
            right = 19;
        } else if (y <= 4) {
            left = 9;
            right = 20;
        }
        if (y >= 27) {
            left = 9;
            right = 20;
        }
        return x >= left && x <= right;
    };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (!inBody(x, y)) continue;
            const bool edge = !inBody(x - 1, y) || !inBody(x + 1, y) || !inBody(x, y - 1) || !inBody(x, y + 1);
            int colour = body;
            if (x <= 9) colour = light;   // lit left flank
            if (x >= 20) colour = shade;  // right flank in shadow
            c.set(x, y, edge ? 0 : colour);
        }
    // Bonnet stripe.
    for (int y = 4; y <= 8; ++y) {
        c.set(14, y, 15);
        c.set(15, y, 15);
    }
    // Windscreen: dark, wide, toward the front, with a glint.
    for (int y = 9; y <= 13; ++y)
        for (int x = 10 - (y - 9) / 3; x <= 19 + (y - 9) / 3; ++x) c.set(x, y, 0);
    c.set(12, 10, 9);
    c.set(13, 10, 9);
    c.set(11, 11, 9);
    // Roof, with a highlight.
    for (int y = 14; y <= 20; ++y)
        for (int x = 10; x <= 19; ++x) c.set(x, y, body);
    for (int y = 14; y <= 19; ++y) c.set(11, y, light);
    // Rear window: light and narrow.
    for (int y = 21; y <= 22; ++y)
        for (int x = 11; x <= 18; ++x) c.set(x, y, y == 21 ? 15 : 7);
    // Spoiler across the tail.
    for (int x = 9; x <= 20; ++x) c.set(x, 25, 0);
    // Headlights at the nose, tail lights at the back.
    for (int x : {10, 11, 18, 19}) {
        c.set(x, 2, headlight);
        c.set(x, 3, headlight);
    }
    c.set(10, 2, 15);
    c.set(19, 2, 15);
    for (int x : {9, 10, 19, 20}) c.set(x, 27, 12);
    for (int x : {9, 10, 19, 20}) c.set(x, 26, 4);
}

void save(const std::filesystem::path& path, const Canvas& c) {
    std::filesystem::create_directories(path.parent_path());
    if (!writeTextFile(path.string(), formatPictureText(c.picture()))) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

}  // namespace

constexpr const char* usage =
    "usage: artgen OUTDIR\n"
    "Draws the first versions of the game's pictures as text sources:\n"
    "OUTDIR/tiles/{s,w,o,c}/NAME.txt and OUTDIR/cars/SET.txt.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (const Weather& w : weathers) {
        const std::filesystem::path dir = out / "tiles" / std::string(1, w.letter);
        auto make = [&](const char* name, const std::function<void(Canvas&)>& draw) {
            Canvas c(tile);
            draw(c);
            save(dir / (std::string(name) + ".txt"), c);
        };
        make("road", [&](Canvas& c) { roadTexture(c, w, 1); });
        make("grass", [&](Canvas& c) { grassTexture(c, w, 2); });
        make("sand", [&](Canvas& c) { sandTexture(c, w, 3); });
        make("hlina", [&](Canvas& c) { mudTexture(c, w, 4); });
        make("water2", [&](Canvas& c) { shallowTexture(c, w, 5); });
        make("jump", [&](Canvas& c) { drawJump(c, w); });
        make("whole", [&](Canvas& c) { drawHole(c, w); });
        make("tree", [&](Canvas& c) { drawTree(c, w); });
        make("tree2", [&](Canvas& c) { drawPine(c, w); });
        make("tree3", [&](Canvas& c) { drawBush(c, w); });
        make("water1", [&](Canvas& c) { deepTexture(c, w, 6); });
    }
    struct CarSet {
        const char* name;
        int body, light, shade, headlight;
    };
    for (const CarSet& s : {CarSet{"car", 4, 12, 4, 14}, CarSet{"car0", 1, 9, 1, 14}, CarSet{"car1", 14, 15, 6, 15}}) {
        Canvas c(30);
        drawCar(c, s.body, s.light, s.shade, s.headlight);
        save(out / "cars" / (std::string(s.name) + ".txt"), c);
    }
    return 0;
}
