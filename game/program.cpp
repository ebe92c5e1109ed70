// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs start here. With no flags they behave as the original did; the flags drive
// them for tests, replays and track authors.
#include "game/program.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/demo_file.h"
#include "core/edition.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/png_file.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "platform/video.h"

#ifndef DUORACE_VERSION
#define DUORACE_VERSION "1.0.0"
#endif

namespace {

struct Options {
    std::string replay, record, trace, screenshot;
    bool headless = false;
};

void printUsage(const Edition& ed) {
    std::printf(
        "Usage: %s [--replay FILE] [--record FILE] [--headless] [--trace FILE] [--screenshot FILE]\n"
        "\n"
        "Asks its questions on the console, races in a window until Esc, prints the laps.\n"
        "Reads its pictures and tracks from the current directory.\n"
        "\n"
        "  --replay FILE      seeds, answers and race keys come from a demo file\n"
        "  --record FILE      write this run's demo file when the program ends normally\n"
        "  --headless         no window and no pace (needs --replay)\n"
        "  --trace FILE       one line per race pass: PASS and x,y,heading,spriteHeading,delay,\n"
        "                     tick,laps,checkpointSeen,nextWaypoint of each car\n"
        "  --screenshot FILE  the screen as a PNG when the race has ended\n"
        "  --help, --version\n",
        ed.programName);
}

[[noreturn]] void usageError(const std::string& message) { fatalError(2, message + " (try --help)"); }

Options parseOptions(const Edition& ed, int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) usageError(arg + " needs a file name");
            into = argv[++i];
            if (into.empty()) usageError(arg + " needs a file name");
        };
        if (arg == "--replay")
            value(o.replay);
        else if (arg == "--record")
            value(o.record);
        else if (arg == "--trace")
            value(o.trace);
        else if (arg == "--screenshot")
            value(o.screenshot);
        else if (arg == "--headless")
            o.headless = true;
        else if (arg == "--help") {
            printUsage(ed);
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("%s %s\n", ed.programName, DUORACE_VERSION);
            std::exit(0);
        } else {
            usageError("unknown flag \"" + arg + "\"");
        }
    }
    if (o.headless && o.replay.empty()) usageError("--headless needs --replay FILE");
    return o;
}

void loadDemo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fatalError(2, "cannot open the demo \"" + path + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    Demo demo;
    std::string error;
    if (!parseDemo(text.str(), demo, error)) fatalError(2, path + ": " + error);
    std::vector<ScriptedAnswer> answers;
    for (const DemoAnswer& a : demo.answers) answers.push_back({a.text, a.line});
    consoleUseScript(std::move(answers), path, demo.lastLine);
    std::vector<ScriptedKey> keys;
    for (const DemoKey& k : demo.keys) keys.push_back({k.pass, k.code});
    keyboardUseScript(std::move(keys));
    randomUseSeeds({demo.seeds[0], demo.seeds[1]});
}

bool writeFileAtomically(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

void writeRecording(const std::string& path) {
    Demo demo{};
    const auto& seeds = randomSeedsUsed();
    for (std::size_t i = 0; i < 2 && i < seeds.size(); ++i) demo.seeds[i] = seeds[i];
    for (const std::string& a : consoleRecording()) demo.answers.push_back({a, 0});
    for (const RecordedKey& k : keyboardRecording()) demo.keys.push_back({k.pass, k.code});
    if (!writeFileAtomically(path, formatDemo(demo))) fatalError(2, "cannot write the demo \"" + path + "\"");
}

}  // namespace

int runProgram(const Edition& ed, int argc, char** argv) {
    edition = &ed;
    setProgramName(ed.programName);
    const Options o = parseOptions(ed, argc, argv);
    installTerminalGuards();
    videoSelect(o.headless ? VideoKind::Headless : VideoKind::Window);
    videoSetTitle(ed.programName);
    resetGameState();
    if (!o.replay.empty()) loadDemo(o.replay);
    if (!o.record.empty()) {
        consoleStartRecording();
        keyboardStartRecording();
    }
    std::FILE* trace = nullptr;
    if (!o.trace.empty()) {
        trace = std::fopen(o.trace.c_str(), "w");
        if (!trace) fatalError(2, "cannot write the trace \"" + o.trace + "\"");
        static char traceBuffer[1 << 16];
        std::setvbuf(trace, traceBuffer, _IOFBF, sizeof traceBuffer);
    }
    raceLoop.trace = trace;

    setUpRace();
    runRace();
    if (trace) {
        const bool ok = std::fflush(trace) == 0;
        std::fclose(trace);
        raceLoop.trace = nullptr;
        if (!ok) fatalError(2, "cannot write the trace \"" + o.trace + "\"");
    }
    if (!o.screenshot.empty() && !writeScreenshot(o.screenshot))
        fatalError(2, "cannot write the screenshot \"" + o.screenshot + "\"");
    printResults();
    if (!o.record.empty()) writeRecording(o.record);
    std::fflush(stdout);
    return 0;
}
