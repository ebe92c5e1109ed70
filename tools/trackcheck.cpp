// SPDX-License-Identifier: GPL-3.0-or-later
// trackcheck: tells a track author whether a track is fit to ship.
//   trackcheck TRACK.ort [--programs DIR] [--pictures DIR] [--png OVERVIEW.png] [--passes N]
// 1. Every value is one that both programs accept (the split screen's views show three rows
//    above their car, the wide view two), every view car start and waypoint lies within
//    11..89, start cells, checkpoints and waypoints stand on passable cells.
// 2. Computer cars race it headless with no player at Speed 0, in duorace and in solorace,
//    for 20,000 passes; every racing car (all four in duorace, cars 1 and 3 in solorace) must
//    complete at least 2 laps and never stand on one cell for more than 500 passes.
// 3. With --png, an overview picture of the whole track.
// Exit code 0 when the track passes, 1 when it fails, 2 when the check cannot run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/track_files.h"
#include "tools/picture_text.h"
#include "tools/tool_help.h"
#include "tools/track_overview.h"

#ifndef DUORACE_PROGRAMS_DIR
#define DUORACE_PROGRAMS_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

constexpr int maxStandStill = 500;
constexpr int minLaps = 2;

[[noreturn]] void cannot(const std::string& message) {
    std::fprintf(stderr, "duorace-trackcheck: %s\n", message.c_str());
    std::exit(2);
}

std::string cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The rules of a track that the game itself does not enforce but a good track keeps.
std::vector<std::string> authorFaults(const Track& t) {
    std::vector<std::string> faults;
    auto within = [](int v) { return v >= 11 && v <= 89; };
    for (int k = 1; k <= 2; ++k) {
        const Place& s = t.startCells[k];
        if (!within(s.x) || !within(s.y))
            faults.push_back("start cell " + std::to_string(k) + " at " + cell(s.x, s.y) +
                             " lies outside 11..89, where a view car can be started");
    }
    if (t.waypointCount < 2 || t.waypointCount > 50)
        faults.push_back("the waypoint count " + std::to_string(t.waypointCount) + " lies outside 2..50");
    const int count = routeLength(t);
    for (int k = 1; k <= count; ++k) {
        const Cell& w = t.waypoints[k];
        if (!within(w.x) || !within(w.y))
            faults.push_back("waypoint " + std::to_string(k) + " at " + cell(w.x, w.y) + " lies outside 11..89");
        else if (!isPassable(t.grid[w.x][w.y]))
            faults.push_back("waypoint " + std::to_string(k) + " at " + cell(w.x, w.y) + " stands on a blocking cell");
    }
    for (int k = 1; k <= 4; ++k) {
        const Place& s = t.startCells[k];
        if (insideGrid(s.x, s.y) && !isPassable(t.grid[s.x][s.y]))
            faults.push_back("start cell " + std::to_string(k) + " at " + cell(s.x, s.y) + " is a blocking cell");
        if (s.heading < 0 || s.heading > 7)
            faults.push_back("start cell " + std::to_string(k) + " has no heading (" + std::to_string(s.heading) + ")");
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

struct CarRun {
    int laps = 0;
    int longestStand = 0;
    int standFrom = 0;  // the pass at which the longest stand-still began
};

// Runs one program in dir and reads its trace: laps and longest stand-still per car.
bool race(const std::string& program, const fs::path& dir, const std::string& trackName, int passes, CarRun runs[5],
          std::string& error) {
    {
        std::ofstream demo(dir / "check.dem");
        demo << "demo 1\nseeds 12345 67890\nanswer 0\nanswer n\nanswer " << trackName << "\nanswer 0\nanswer s\nkeys "
             << passes << " 27\n";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) cannot("cannot start " + program);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!std::freopen("check.log", "w", stdout) || !std::freopen("check.log", "a", stderr)) _exit(127);
        execl(program.c_str(), program.c_str(), "--headless", "--replay", "check.dem", "--trace", "check.trace",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string log;
    readTextFile((dir / "check.log").string(), log);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error =
            program + " ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + log;
        return false;
    }
    if (log.find("racing on the default track") != std::string::npos) {
        error = program + " refused the track: " + log;
        return false;
    }
    std::ifstream trace(dir / "check.trace");
    std::string line;
    int lastX[5] = {}, lastY[5] = {}, run[5] = {};
    int lines = 0;
    while (std::getline(trace, line)) {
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
            run[k] = lines > 0 && v[0] == lastX[k] && v[1] == lastY[k] ? run[k] + 1 : 0;
            if (run[k] > runs[k].longestStand) {
                runs[k].longestStand = run[k];
                runs[k].standFrom = pass - run[k];
            }
            lastX[k] = v[0];
            lastY[k] = v[1];
            runs[k].laps = v[6];
        }
        ++lines;
    }
    if (lines < passes) {
        error = program + " traced " + std::to_string(lines) + " passes, not " + std::to_string(passes);
        return false;
    }
    return true;
}

// Installed, the programs stand beside the checker in bin/; in the build tree they have a
// folder of their own.
std::string defaultProgramsDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(self.parent_path() / "duorace", ec)) return self.parent_path().string();
    return DUORACE_PROGRAMS_DIR;
}

}  // namespace

constexpr const char* usage =
    "usage: duorace-trackcheck TRACK.ort [--programs DIR] [--pictures DIR] [--png OVERVIEW.png] [--passes N]\n"
    "Checks a track's values for both programs and races it there with computer cars;\n"
    "--png writes an overview of the track drawn with the pictures of DIR (default: the\n"
    "track's folder), --programs names the folder of duorace and solorace.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    std::string trackPath, programs = defaultProgramsDir(), pictures, png;
    int passes = 20000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) cannot(a + " needs a value");
            return argv[++i];
        };
        if (a == "--programs")
            programs = value();
        else if (a == "--pictures")
            pictures = value();
        else if (a == "--png")
            png = value();
        else if (a == "--passes")
            passes = std::atoi(value().c_str());
        else if (!a.empty() && a[0] != '-' && trackPath.empty())
            trackPath = a;
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (trackPath.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (passes < 1) cannot("--passes needs a positive number");
    const fs::path track = fs::absolute(trackPath);
    if (pictures.empty()) pictures = track.parent_path().string();
    const std::string name = track.stem().string();

    std::vector<std::uint8_t> bytes;
    if (!readBinaryFile(track.string(), bytes)) cannot("cannot read " + track.string());
    bool ok = true;
    auto t = std::make_unique<Track>();
    if (bytes.size() < static_cast<std::size_t>(trackFileBytes)) {
        std::printf("%s: %zu bytes, a track has %d: FAIL\n", track.filename().c_str(), bytes.size(), trackFileBytes);
        return 1;
    }
    decodeTrack(bytes.data(), bytes.size(), *t);

    std::printf("track %s\n", track.filename().c_str());
    for (const auto& [program, cars, rowsAbove] : {std::tuple{"duorace", 2, 3}, std::tuple{"solorace", 1, 2}}) {
        const std::string fault = checkTrack(*t, cars, rowsAbove);
        std::printf("  values for %s: %s\n", program, fault.empty() ? "fine" : fault.c_str());
        ok &= fault.empty();
    }
    for (const std::string& f : authorFaults(*t)) {
        std::printf("  %s\n", f.c_str());
        ok = false;
    }
    if (!png.empty()) {
        if (!writeTrackOverview(*t, pictures, png)) cannot("cannot write " + png);
        std::printf("  overview: %s\n", png.c_str());
    }
    if (!ok) {
        std::printf("FAIL\n");
        return 1;
    }

    for (const auto& [program, racing] :
         {std::pair{"duorace", std::vector{1, 2, 3, 4}}, std::pair{"solorace", std::vector{1, 3}}}) {
        char pattern[] = "/tmp/trackcheck.XXXXXX";
        if (!mkdtemp(pattern)) cannot("cannot make a temporary folder");
        const fs::path dir = pattern;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(pictures, ec))
            if (entry.path().extension() == ".ksp") fs::copy_file(entry.path(), dir / entry.path().filename(), ec);
        fs::copy_file(track, dir / (name + ".ort"), fs::copy_options::overwrite_existing, ec);
        // The programs read the grid of the default track first; a folder without one races on
        // this track's grid there too.
        if (!fs::exists(dir / "zakl.ort")) {
            const fs::path defaultTrack = fs::path(pictures) / "zakl.ort";
            fs::copy_file(fs::exists(defaultTrack) ? defaultTrack : track, dir / "zakl.ort", ec);
        }
        CarRun runs[5];
        std::string error;
        const bool raced = race((fs::path(programs) / program).string(), dir, name, passes, runs, error);
        fs::remove_all(dir, ec);
        if (!raced) {
            std::printf("  %s: %s\nFAIL\n", program, error.c_str());
            return 1;
        }
        std::printf("  %s, %d passes at Speed 0, no player:\n", program, passes);
        for (int k : racing) {
            const bool fewLaps = runs[k].laps<minLaps, stands = runs[k].longestStand> maxStandStill;
            std::printf("    car %d: %3d laps, longest stand-still %d passes (from pass %d)%s%s\n", k, runs[k].laps,
                        runs[k].longestStand, runs[k].standFrom, fewLaps ? "  FEWER THAN 2 LAPS" : "",
                        stands ? "  STANDS TOO LONG" : "");
            ok &= !fewLaps && !stands;
        }
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
