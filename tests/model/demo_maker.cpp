// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing random comparison cases: the dialogue, the track files and the race keys.
#include "tests/model/demo_maker.h"

#include <algorithm>
#include <vector>

namespace {

using Words = std::vector<std::int16_t>;

// The generator is the caller's, held by reference, and every draw advances it. The order and
// number of draws therefore decide the whole case: one draw added, removed or moved changes
// everything drawn after it for the same seed.
struct Maker {
    std::mt19937& gen;

    // Both ends are included, and lo must not exceed hi.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(gen) < p; }
    // The list must not be empty, since an empty one would ask for range(0, -1). The result refers
    // into the list, so when the list is a temporary the caller has to copy the element within the
    // same statement.
    template <class T>
    const T& oneOf(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(range(0, static_cast<int>(v.size()) - 1))];
    }
};

// Code 0 comes up in 60 percent of draws, 6 to 9 in 4 percent (a tenth of the remaining 40) and 1
// to 5 in 36 percent.
std::int16_t passableCode(Maker& m) {
    if (m.chance(0.6)) return 0;
    if (m.chance(0.1)) return static_cast<std::int16_t>(m.range(6, 9));  // passable, no picture
    return static_cast<std::int16_t>(m.range(1, 5));
}

// Together with passableCode this covers codes 0 to 15, and spoil takes its bad tile codes from
// outside that range.
std::int16_t blockingCode(Maker& m) {
    if (m.chance(0.05)) return 15;
    return static_cast<std::int16_t>(m.range(10, 14));
}

// Indexes run from 1 to 99, as everywhere in the grid. The chance of a blocking cell is drawn for
// each cell on its own, so nothing guarantees a connected road.
void openGrid(Maker& m, ModelTrack& t, double trees) {
    for (int x = 1; x <= 99; ++x)
        for (int y = 1; y <= 99; ++y) t.grid[x][y] = m.chance(trees) ? blockingCode(m) : passableCode(m);
}

// All four sides belong to the box.
struct Box {
    int left, top, right, bottom;
};

// Needs lo <= hi.
int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

// A small area of road with scattered trees in a grid that is trees or open land outside it.
ModelTrack namedTrack(Maker& m, model::Program program) {
    ModelTrack t;
    const bool nearEdge = m.chance(0.25);
    const int cx = nearEdge ? m.oneOf(std::vector<int>{6, 8, 10, 11, 89, 90, 92, 94}) : m.range(15, 85);
    const int cy = nearEdge ? m.oneOf(std::vector<int>{5, 6, 8, 10, 11, 89, 90, 93, 95}) : m.range(15, 85);
    const int hw = m.range(2, 10), hh = m.range(2, 10);
    // Clamping cuts a box that reaches over the border: cx = 6 with hw = 10 gives columns -4 to
    // 16, which become 1 to 16. Left never passes right, so cellIn always has a valid range.
    const Box box{clampTo(cx - hw, 1, 99), clampTo(cy - hh, 1, 99), clampTo(cx + hw, 1, 99), clampTo(cy + hh, 1, 99)};
    const bool openOutside = m.chance(0.25);
    const double trees = m.oneOf(std::vector<double>{0.0, 0.05, 0.15, 0.3});
    for (int x = 1; x <= 99; ++x)
        for (int y = 1; y <= 99; ++y) {
            const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            if (inside || openOutside)
                t.grid[x][y] = m.chance(trees) ? blockingCode(m) : passableCode(m);
            else
                t.grid[x][y] = blockingCode(m);
        }
    auto cellIn = [&](int& x, int& y) {
        x = m.range(box.left, box.right);
        y = m.range(box.top, box.bottom);
    };
    const bool duo = program == model::Program::duorace;
    for (int k = 1; k <= 4; ++k) {
        int x, y;
        cellIn(x, y);
        // Car 1 has a view in both programs, car 2 only in duorace. Their starts must lie in
        // columns 5 to 96 and in rows 4 to 97 for duorace or 3 to 96 for solorace, or the track
        // would be refused; the other cars may start anywhere on the grid.
        const bool viewCar = k == 1 || (duo && k == 2);
        const int top = duo ? 4 : 3, bottom = duo ? 97 : 96;
        if (viewCar && m.chance(0.08)) {
            // The first view just fits the grid.
            x = m.oneOf(std::vector<int>{5, 96, x});
            // The drawn value is itself one of the three choices, so column and row reach a limit
            // independently: a start may touch one limit, both or neither. The drawn value can
            // still lie outside the limits, hence the clamping below.
            y = m.oneOf(std::vector<int>{top, bottom, y});
            x = clampTo(x, 5, 96);
            y = clampTo(y, top, bottom);
        } else if (viewCar) {
            x = clampTo(x, 5, 96);
            y = clampTo(y, top, bottom);
        } else if (m.chance(0.05)) {
            x = m.oneOf(std::vector<int>{1, 99});
            y = m.oneOf(std::vector<int>{1, 99});
        }
        t.start[k][0] = static_cast<std::int16_t>(x);
        t.start[k][1] = static_cast<std::int16_t>(y);
        // Heading 8 is legal in a track, so it is drawn on purpose; spoil uses 9 and -1 for the
        // refused ones.
        t.start[k][2] = static_cast<std::int16_t>(m.chance(0.15) ? 8 : m.range(0, 7));
    }
    if (m.chance(0.05)) {
        // Two cars on one cell: neither may move onto the other, both may leave.
        const int a = m.range(1, 4), b = m.range(1, 4);
        // Only a view car's cell is sure to suit the other view car too.
        const bool fits = b != 1 && !(duo && b == 2 && a != 1);
        // In duorace a = 3, b = 2 is skipped because car 3 may stand in column 1, while a = 1, b =
        // 2 is allowed. When a equals b the copy changes nothing.
        if (fits) t.start[b][0] = t.start[a][0], t.start[b][1] = t.start[a][1];
    }
    // A fifth of the checkpoints lie on a car's start, 48 percent somewhere in the box, and the
    // remaining 32 percent stay at 0, 0. This has to follow the placing of the cars, whose final
    // cells it reads.
    for (int k = 1; k <= 8; ++k) {
        int x = 0, y = 0;
        if (m.chance(0.2)) {
            const int s = m.range(1, 4);
            x = t.start[s][0], y = t.start[s][1];
        } else if (m.chance(0.6)) {
            cellIn(x, y);
        }
        t.checkpoints[k][0] = static_cast<std::int16_t>(x);
        t.checkpoints[k][1] = static_cast<std::int16_t>(y);
    }
    const bool allAtOneCell = m.chance(0.05);
    int px = 0, py = 0;
    cellIn(px, py);
    if (allAtOneCell) {
        // Car 3 stands within one cell of every waypoint: the driver stops after 50 advances and
        // keeps its heading, which may be 8.
        px = t.start[3][0], py = t.start[3][1];
        if (m.chance(0.5)) t.start[3][2] = 8;
    }
    // px and py carry the previous waypoint from one turn to the next, so a run of close waypoints
    // can wander out of the box one cell at a time, but never off the grid.
    for (int k = 1; k <= 50; ++k) {
        int x, y;
        if (allAtOneCell) {
            x = px, y = py;
        } else if (k > 1 && m.chance(0.25)) {
            x = clampTo(px + m.range(-1, 1), 1, 99);  // several waypoints reached at once
            y = clampTo(py + m.range(-1, 1), 1, 99);
        } else {
            cellIn(x, y);
        }
        t.waypoints[k][0] = static_cast<std::int16_t>(x);
        t.waypoints[k][1] = static_cast<std::int16_t>(y);
        px = x, py = y;
    }
    // The count is drawn apart from the waypoints, all 50 of which are filled whatever it says.
    // Half of the draws come from a list with limits and odd values, among them 0, 51, -300 and
    // 32767.
    t.waypointCount = static_cast<std::int16_t>(
        m.chance(0.5) ? m.range(2, 50) : m.oneOf(std::vector<int>{0, 1, 2, 3, 50, 51, 60, -1, -300, 32767}));
    return t;
}

// One fault that the game refuses in a named track.
std::string spoil(Maker& m, ModelTrack& t, model::Program program) {
    // The track is changed in place, so its words must be taken afterwards. Most faults lie just
    // past a limit, such as column 97 where 96 is the last one allowed. The returned reason goes
    // into the note of the case.
    switch (m.range(0, 6)) {
        case 0:
            t.grid[m.range(1, 99)][m.range(1, 99)] = static_cast<std::int16_t>(m.oneOf(std::vector<int>{16, -1, 300}));
            return "tile code out of range";
        case 1:
            t.start[m.range(1, 4)][2] = static_cast<std::int16_t>(m.oneOf(std::vector<int>{9, -1}));
            return "bad heading";
        case 2:
            if (program == model::Program::duorace) {
                t.start[2][0] = 97;
                return "car 2 start too far east";
            }
            t.start[1][1] = 2;
            return "car 1 start too far north";
        case 3:
            if (m.chance(0.5)) {
                t.start[1][0] = static_cast<std::int16_t>(m.oneOf(std::vector<int>{4, 97}));
                return "car 1 start column outside 5..96";
            }
            t.start[1][1] =
                static_cast<std::int16_t>(program == model::Program::duorace ? m.oneOf(std::vector<int>{3, 98})
                                                                             : m.oneOf(std::vector<int>{2, 97}));
            return "car 1 start row outside the first view's rows";
        // Column 0 would not do as a fault here, because namedTrack leaves checkpoints at 0, 0 in
        // tracks meant to be accepted.
        case 4: t.checkpoints[m.range(1, 8)][0] = 100; return "checkpoint off the grid";
        case 5: t.waypoints[m.range(1, 50)][1] = 0; return "waypoint off the grid";
        default: t.start[m.range(3, 4)][0] = 0; return "computer car start off the grid";
    }
}

// Adds up to three answers from the rejected list and then exactly one that carries the value, so
// the dialogue moves on with a known number.
void numberAnswers(Maker& m, std::vector<std::string>& answers, const std::vector<std::string>& rejected, int value) {
    const int before = m.chance(0.4) ? m.range(1, 3) : 0;
    for (int k = 0; k < before; ++k) answers.push_back(m.oneOf(rejected));
    const std::string v = std::to_string(value);
    switch (m.range(0, 5)) {
        case 0: answers.push_back("  " + v); break;
        case 1: answers.push_back(v + " and more"); break;
        // Zeros go in front of a non-negative value only: 2 becomes 002, but a negative one would
        // turn into 00-1.
        case 2: answers.push_back(value >= 0 ? "00" + v : v); break;
        default: answers.push_back(v); break;
    }
}

}  // namespace

// The grid goes out column by column, 99 * 99 = 9801 words. A complete track adds 12 for the
// starts, 16 for the checkpoints, 100 for the waypoints and 1 for the count, 9930 in all. The
// order is the file layout.
Words ModelTrack::words(bool complete) const {
    Words w;
    for (int x = 1; x <= 99; ++x)
        for (int y = 1; y <= 99; ++y) w.push_back(grid[x][y]);
    if (!complete) return w;
    for (int k = 1; k <= 4; ++k)
        for (int f = 0; f < 3; ++f) w.push_back(start[k][f]);
    for (int k = 1; k <= 8; ++k) w.push_back(checkpoints[k][0]), w.push_back(checkpoints[k][1]);
    for (int k = 1; k <= 50; ++k) w.push_back(waypoints[k][0]), w.push_back(waypoints[k][1]);
    w.push_back(waypointCount);
    return w;
}

// Each word becomes two bytes, low byte first. Going through the unsigned type keeps negative
// values well defined: -300 is 0xFED4 and gives D4, FE.
std::vector<std::uint8_t> trackBytes(const std::vector<std::int16_t>& words) {
    std::vector<std::uint8_t> b;
    for (std::int16_t w : words) {
        const auto u = static_cast<std::uint16_t>(w);
        b.push_back(static_cast<std::uint8_t>(u & 0xFF));
        b.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return b;
}

// Answers are appended in the order the dialogue asks for them: players, arrows, track, speed,
// weather. The blocks below must keep that order. The note collects what was chosen, so that a
// failing case can be recognised.
ModelCase makeModelCase(std::mt19937& gen, RaceKind kind) {
    Maker m{gen};
    ModelCase c;
    c.program = m.chance(0.5) ? model::Program::duorace : model::Program::solorace;
    const bool duo = c.program == model::Program::duorace;
    c.demo.seed1 = static_cast<std::uint32_t>(gen());
    c.demo.seed2 = static_cast<std::uint32_t>(gen());
    const bool longRace = kind != RaceKind::shortRace;
    const int players = kind == RaceKind::delayWrap ? 0 : kind == RaceKind::longestDelay ? 1 : m.range(0, duo ? 2 : 1);
    c.note = std::string(duo ? "duorace" : "solorace") + ", " + std::to_string(players) + " players";

    auto& a = c.demo.answers;
    std::vector<std::string> rejectedPlayers{"3", "-1", "7", "", "   ", "99 x", "-32768"};
    // Two players are a valid answer in duorace only.
    if (!duo) rejectedPlayers.push_back("2");
    numberAnswers(m, a, rejectedPlayers, players);
    const int arrowsBefore = m.chance(0.4) ? m.range(1, 3) : 0;
    for (int k = 0; k < arrowsBefore; ++k)
        a.push_back(m.oneOf(std::vector<std::string>{"A", "yes", "", " a", "n ", "N"}));
    a.push_back(m.chance(0.5) ? "a" : "n");

    // The tracks.
    ModelTrack zakl;
    openGrid(m, zakl, m.oneOf(std::vector<double>{0.0, 0.1, 0.25}));
    bool zaklComplete = false;
    std::string trackName;
    // A long race draws 0 or 1 and so always runs without a named track. Otherwise the shares are
    // 15 percent no track, 5 missing, 60 named, 8 refused, 4 short and 8 zakl.
    const int trackKind = longRace ? m.range(0, 1) : m.range(0, 99);
    if (trackKind < 15) {
        trackName = "";
        c.note += ", no track";
        if (m.chance(0.3)) {
            // A complete default track: only its grid counts.
            zakl = namedTrack(m, c.program);
            zaklComplete = true;
            c.note += " (complete zakl.ort)";
        }
    } else if (trackKind < 20) {
        trackName = "nothere";
        c.note += ", missing track";
    } else if (trackKind < 80) {
        trackName = m.oneOf(std::vector<std::string>{"t", "ring", "Beach", " t"});
        const std::string file = trackName + ".ort";
        // The file keeps its old name, so the answer no longer matches it: Beach is asked for as
        // beach, and t, ring or " t" as T.
        if (m.chance(0.04)) trackName = trackName == "Beach" ? "beach" : "T";  // names are not folded
        c.files[file] = trackBytes(namedTrack(m, c.program).words(true));
        if (m.chance(0.1)) c.files[file].resize(c.files[file].size() + static_cast<std::size_t>(m.range(1, 9)), 0x7F);
        c.note += ", named track \"" + trackName + "\" in \"" + file + "\"";
    } else if (trackKind < 88) {
        trackName = "bad";
        ModelTrack t = namedTrack(m, c.program);
        c.note += ", refused track (" + spoil(m, t, c.program) + ")";
        c.files["bad.ort"] = trackBytes(t.words(true));
    } else if (trackKind < 92) {
        trackName = "short";
        Words w = namedTrack(m, c.program).words(true);
        // From the bare grid of 9801 words up to 9929, one short of a complete track. The extra
        // byte below still leaves the longest of these a byte short.
        w.resize(static_cast<std::size_t>(m.range(9801, 9929)));
        c.files["short.ort"] = trackBytes(w);
        if (m.chance(0.3)) c.files["short.ort"].push_back(0x01);  // half a word more
        c.note += ", short track";
    } else {
        trackName = "zakl";
        zaklComplete = m.chance(0.6);
        if (zaklComplete) {
            const ModelTrack t = namedTrack(m, c.program);
            zakl = t;
        }
        c.note += zaklComplete ? ", zakl named and complete" : ", zakl named, grid only";
    }
    // Written for every case, also when another track is named, and only now because the branches
    // above may have replaced the grid.
    c.files["zakl.ort"] = trackBytes(zakl.words(zaklComplete));
    a.push_back(trackName);

    int speed = 0;
    if (longRace) {
        speed = kind == RaceKind::delayWrap ? 0 : 32767;
    } else if (m.chance(0.6)) {
        speed = m.range(0, 6);
    } else {
        speed = m.oneOf(std::vector<int>{-3, -32768, 10, 20, 30000, 32767, -1});
    }
    if (m.chance(0.3)) a.push_back("");
    a.push_back(std::to_string(speed) + (m.chance(0.2) ? " x" : ""));
    c.note += ", speed " + std::to_string(speed);

    const int weathersBefore = m.chance(0.4) ? m.range(1, 2) : 0;
    for (int k = 0; k < weathersBefore; ++k) a.push_back(m.oneOf(std::vector<std::string>{"S", "", "x", "W1", "?"}));
    const std::string letter(1, m.oneOf(std::vector<char>{'s', 'w', 'o', 'c'}));
    // The letter may stand between other characters, as in Qsx. The fillers before it contain none
    // of the four lower-case letters.
    a.push_back(m.chance(0.3) ? "Q" + letter + "x" : letter);
    if (m.chance(0.03)) a.push_back("an answer nobody reads");

    // The race keys; the race ends with the Esc of the last pass.
    const int lastPass = longRace ? 33100 : (m.chance(0.8) ? m.range(200, 1200) : m.range(1200, 2000));
    // The chance that a pass has keys at all. At 0.001 a long race of 33100 passes gets about 33
    // such passes.
    const double busy = longRace ? 0.001 : m.oneOf(std::vector<double>{0.0, 0.01, 0.05, 0.2, 0.5});
    // Each inner list is pushed whole into one pass, which keeps a 0 and its second half together.
    const std::vector<std::vector<int>> tokens{{0, 75}, {0, 77}, {'K'},   {'M'}, {'a'}, {'d'}, {'k'},
                                               {'A'},   {0, 72}, {0, 80}, {13},  {32},  {'D'}, {'m'}};
    // Passes only go up and stop before lastPass, so the keys are listed in pass order and the
    // ending below comes last.
    for (int pass = 1; pass < lastPass; ++pass) {
        if (!m.chance(busy)) continue;
        const int n = m.range(1, 4);
        for (int k = 0; k < n; ++k) {
            // A token always follows in the same pass, so this Esc is never the last key of its
            // pass.
            if (m.chance(0.05)) c.demo.keys.push_back({pass, 27});  // Esc, then another key
            for (int code : m.oneOf(tokens)) c.demo.keys.push_back({pass, code});
        }
        if (m.chance(0.02))  // more keys than the keyboard buffer holds: a replay keeps them all
            for (int k = m.range(16, 24); k > 0; --k)
                c.demo.keys.push_back({pass, m.oneOf(std::vector<int>{'K', 'M', 'a', 'd', 'x'})});
        if (m.chance(0.06)) c.demo.keys.push_back({pass, 0});  // its second half comes from a later line
    }
    if (m.chance(0.03)) {
        // An Esc followed by another key, and no more keys: the replay ends one pass later.
        c.demo.keys.push_back({lastPass, 27});
        const bool waiting = m.chance(0.5);  // the last key is a first half that waits in vain
        c.demo.keys.push_back({lastPass, waiting ? 0 : 'x'});
        c.note += waiting ? ", keys used up in a waiting read" : ", keys used up";
    } else {
        // Here the Esc is the last key of all, the usual end of a race.
        c.demo.keys.push_back({lastPass, 27});
    }
    return c;
}
