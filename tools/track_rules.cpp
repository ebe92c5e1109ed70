// SPDX-License-Identifier: GPL-3.0-or-later
// The track checker's rules.
#include "tools/track_rules.h"

#include <cstdio>
#include <sstream>

#include "core/cell_moves.h"
#include "core/track_files.h"

namespace {

// Judges a track in two stages: first its stored values, then how the computer cars fare in a race
// on it. valueReport runs checkTrack for each entry of checkPrograms and adds what authorFaults
// finds. For the race, checkDemo writes the input to replay, refusal searches the program's log
// for a rejected track, readCheckTrace condenses the trace into one CarRun a car, and carLine
// holds that against minLaps and maxStandStill. The ok flags are only ever lowered here, so a
// caller sets them to true before the first call.
std::string cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

const std::string playerBand = std::to_string(playerBorder.low) + ".." + std::to_string(playerBorder.high);

// The rules of a track that the game itself does not enforce but a good track keeps.
std::vector<std::string> authorFaults(const Track& t) {
    std::vector<std::string> faults;
    for (int k = 1; k <= 2; ++k) {
        const Place& s = t.startCells[k];
        if (!withinPlayerBorder(s.x) || !withinPlayerBorder(s.y))
            faults.push_back("start cell " + std::to_string(k) + " at " + cell(s.x, s.y) + " lies outside " +
                             playerBand + ", where a view car can be started");
    }
    if (t.waypointCount < 2 || t.waypointCount > 50)
        faults.push_back("the waypoint count " + std::to_string(t.waypointCount) + " lies outside 2..50");
    // A wrong count is reported above but does not end the function, so waypointCount may still
    // be, say, 300 here. The loop therefore takes its bound from routeLength.
    const int count = routeLength(t);
    for (int k = 1; k <= count; ++k) {
        const Cell& w = t.waypoints[k];
        // The band is tested first, so the grid is read only for a waypoint inside it and a stray
        // coordinate never becomes an index.
        if (!withinPlayerBorder(w.x) || !withinPlayerBorder(w.y))
            faults.push_back("waypoint " + std::to_string(k) + " at " + cell(w.x, w.y) + " lies outside " + playerBand);
        else if (!isPassable(t.grid[w.x][w.y]))
            faults.push_back("waypoint " + std::to_string(k) + " at " + cell(w.x, w.y) + " stands on a blocking cell");
    }
    for (int k = 1; k <= 4; ++k) {
        const Place& s = t.startCells[k];
        if (insideGrid(s.x, s.y) && !isPassable(t.grid[s.x][s.y]))
            faults.push_back("start cell " + std::to_string(k) + " at " + cell(s.x, s.y) + " is a blocking cell");
        if (s.heading < 0 || s.heading > 7)
            faults.push_back("start cell " + std::to_string(k) + " has no heading (" + std::to_string(s.heading) + ")");
        // Looking back only at lower numbers names each pair once: cars 1, 2 and 3 on one cell
        // give the pairs 1 and 2, 1 and 3, 2 and 3.
        for (int j = 1; j < k; ++j)
            if (t.startCells[j].x == s.x && t.startCells[j].y == s.y)
                faults.push_back("start cells " + std::to_string(j) + " and " + std::to_string(k) + " share a cell");
    }
    for (int k = 1; k <= 8; ++k) {
        const Cell& c = t.checkpoints[k];
        if (insideGrid(c.x, c.y) && !isPassable(t.grid[c.x][c.y]))
            faults.push_back("checkpoint " + std::to_string(k) + " at " + cell(c.x, c.y) + " is a blocking cell");
    }
    bool anyCheckpoint = false;
    for (int k = 1; k <= 8; ++k) anyCheckpoint |= t.checkpoints[k].x != 0 || t.checkpoints[k].y != 0;
    if (!anyCheckpoint) faults.push_back("the track has no checkpoint, so no lap is ever counted");
    return faults;
}

}  // namespace

const std::vector<CheckProgram>& checkPrograms() {
    // The split screen's views show three rows above their car, the wide view two.
    static const std::vector<CheckProgram> programs{{"duorace", 2, 3, {1, 2, 3, 4}}, {"solorace", 1, 2, {1, 3}}};
    return programs;
}

std::vector<std::string> valueReport(const Track& t, bool& ok) {
    std::vector<std::string> lines;
    for (const CheckProgram& p : checkPrograms()) {
        const std::string fault = checkTrack(t, p.viewCars, p.rowsAbove);
        lines.push_back(std::string("values for ") + p.name + ": " + (fault.empty() ? "fine" : fault));
        ok &= fault.empty();
    }
    for (const std::string& f : authorFaults(t)) {
        lines.push_back(f);
        ok = false;
    }
    return lines;
}

// The answers are taken in this order, so a new question in the programs needs its answer at the
// same place here. With 20000 passes the last line reads "keys 20000 27".
std::string checkDemo(const std::string& trackName, int passes) {
    return "demo 1\nseeds 12345 67890\nanswer 0\nanswer n\nanswer " + trackName + "\nanswer 0\nanswer s\nkeys " +
           std::to_string(passes) + " 27\n";
}

// A program that refuses a track races on another one and can still end normally, so its laps
// would say nothing about this track. The phrase must stay the same as in the programs' log.
std::string refusal(const std::string& program, const std::string& log) {
    if (log.find("racing on the default track") != std::string::npos) return program + " refused the track: " + log;
    return {};
}

bool readCheckTrace(const std::string& program, const std::string& trace, int passes, CarRun runs[5],
                    std::string& error) {
    std::istringstream lines(trace);
    std::string line;
    int lastX[5] = {}, lastY[5] = {}, run[5] = {};
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        int pass = 0;
        in >> pass;
        for (int k = 1; k <= 4; ++k) {
            std::string field;
            in >> field;
            int v[9] = {};
            if (std::sscanf(field.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                            &v[6], &v[7], &v[8]) != 9) {
                error = "unreadable trace line: " + line;
                return false;
            }
            // Counts the passes since the car came to its cell. The same cell at passes 10, 11 and
            // 12 gives 0, 1, 2, hence a longest stand of 2 from pass 12 - 2 = 10. The first line
            // has no predecessor, and without the count test a car at 0,0 would match the zeroed
            // arrays.
            run[k] = count > 0 && v[0] == lastX[k] && v[1] == lastY[k] ? run[k] + 1 : 0;
            if (run[k] > runs[k].longestStand) {
                runs[k].longestStand = run[k];
                runs[k].standFrom = pass - run[k];
            }
            lastX[k] = v[0];
            lastY[k] = v[1];
            // Overwritten on each line, so the value of the last pass remains.
            runs[k].laps = v[6];
        }
        ++count;
    }
    if (count < passes) {
        error = program + " traced " + std::to_string(count) + " passes, not " + std::to_string(passes);
        return false;
    }
    return true;
}

std::string carLine(int car, const CarRun& run, bool& ok) {
    // Both limits are inclusive for the car: exactly 2 laps and a stand of exactly 500 passes are
    // still accepted.
    const bool fewLaps = run.laps<minLaps, stands = run.longestStand> maxStandStill;
    char line[160];
    std::snprintf(line, sizeof line, "car %d: %3d laps, longest stand-still %d passes (from pass %d)%s%s", car,
                  run.laps, run.longestStand, run.standFrom, fewLaps ? "  FEWER THAN 2 LAPS" : "",
                  stands ? "  STANDS TOO LONG" : "");
    ok &= !fewLaps && !stands;
    return line;
}
