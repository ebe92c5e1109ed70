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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/track_files.h"
#include "tools/check_run.h"
#include "tools/picture_text.h"
#include "tools/tool_help.h"
#include "tools/track_overview.h"
#include "tools/track_rules.h"

#ifndef DUORACE_PROGRAMS_DIR
#define DUORACE_PROGRAMS_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannot(const std::string& message) {
    std::fprintf(stderr, "duorace-trackcheck: %s\n", message.c_str());
    std::exit(2);
}

// Runs one program in dir and reads its trace: laps and longest stand-still per car.
bool race(const std::string& program, const fs::path& dir, const std::string& trackName, int passes, CarRun runs[5],
          std::string& error) {
    writeTextFile((dir / "check.dem").string(), checkDemo(trackName, passes));
    int status = 0;
    if (!runInFolder(program, dir, {"--headless", "--replay", "check.dem", "--trace", "check.trace"}, "check.log",
                     status))
        cannot("cannot start " + program);
    std::string log;
    readTextFile((dir / "check.log").string(), log);
    if (status != 0) {
        error = program + " ended with status " + std::to_string(status) + ": " + log;
        return false;
    }
    error = refusal(program, log);
    if (!error.empty()) return false;
    std::string trace;
    readTextFile((dir / "check.trace").string(), trace);
    return readCheckTrace(program, trace, passes, runs, error);
}

// Installed, the programs stand beside the checker in bin/; in the build tree they have a
// folder of their own.
std::string defaultProgramsDir() {
    const fs::path beside = programsBesideChecker();
    return beside.empty() ? std::string(DUORACE_PROGRAMS_DIR) : beside.string();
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
    int passes = checkPasses;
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
        std::printf("%s: %zu bytes, a track has %d: FAIL\n", track.filename().string().c_str(), bytes.size(),
                    trackFileBytes);
        return 1;
    }
    decodeTrack(bytes.data(), bytes.size(), *t);

    std::printf("track %s\n", track.filename().string().c_str());
    for (const std::string& line : valueReport(*t, ok)) std::printf("  %s\n", line.c_str());
    if (!png.empty()) {
        if (!writeTrackOverview(*t, pictures, png)) cannot("cannot write " + png);
        std::printf("  overview: %s\n", png.c_str());
    }
    if (!ok) {
        std::printf("FAIL\n");
        return 1;
    }

    for (const CheckProgram& check : checkPrograms()) {
        const std::string program = check.name;
        const fs::path dir = makeCheckFolder();
        if (dir.empty()) cannot("cannot make a temporary folder");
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
            std::printf("  %s: %s\nFAIL\n", program.c_str(), error.c_str());
            return 1;
        }
        std::printf("  %s, %d passes at Speed 0, no player:\n", program.c_str(), passes);
        for (int k : check.racing) std::printf("    %s\n", carLine(k, runs[k], ok).c_str());
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
