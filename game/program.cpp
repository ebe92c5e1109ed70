// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs start here. With no flags they ask their questions, race and print the laps;
// the flags drive them for launchers, tests, replays and track authors.
#include "game/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/answers.h"
#include "core/demo_file.h"
#include "core/edition.h"
#include "core/world.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/ghost.h"
#include "game/program_outputs.h"
#include "game/race_loop.h"
#include "game/race_start.h"
#include "game/time_trial.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/output_file.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "platform/window_console.h"

#ifndef DUORACE_VERSION
#define DUORACE_VERSION "1.0.0"
#endif

namespace {

struct Options {
    std::string replay, record, trace, screenshot, times, ghost;
    bool headless = false;
    bool windowConsole = false;
    bool noCountdown = false;
    GivenAnswers given;
};

// Help and version go to stdout; a stdout that cannot take them (a full disk) ends the
// program with code 2 instead of 0, so that a script sees the text is missing.
[[noreturn]] void exitAfterWriting() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fatalError(2, "cannot write to the standard output");
    std::exit(0);
}

[[noreturn]] void printUsage(const Edition& ed, const ProgramExtension& ext) {
    std::printf(
        "Usage: %s [--replay FILE] [--record FILE] [--headless] [--trace FILE] [--screenshot FILE]\n"
        "       [--times FILE] [--time-trial] [--ghost DEMO]\n"
        "\n"
        "Asks its questions on the console, races in a window until Esc, prints the laps.\n"
        "Started without a terminal (from a desktop icon) it does all of that in its window.\n"
        "Looks for its pictures and tracks in the current folder, then in\n"
        "$XDG_DATA_HOME/duorace (~/.local/share/duorace: put your own tracks there), then\n"
        "in the game's installed data.\n"
        "\n"
        "  --replay FILE      seeds, answers and race keys come from a demo file\n"
        "  --record FILE      write this run's demo file when the program ends normally\n"
        "  --headless         no window and no pace (needs --replay)\n"
        "  --trace FILE       one line per race pass: PASS and x,y,heading,spriteHeading,delay,\n"
        "                     tick,laps,checkpointSeen,nextWaypoint of each car\n"
        "  --screenshot FILE  the screen as a PNG when the race has ended\n"
        "  --times FILE       the lap times: CAR LAP PASS MS a line, MS the race time at the end\n"
        "                     of that pass (1 ms a pass and 6 ms a car turn so far)\n"
        "  --window-console   the questions and the laps on a text screen in the window, as\n"
        "                     when started with no terminal (from a desktop icon)\n"
        "  --no-countdown     the race starts at once, without the track and 3, 2, 1 before it\n"
        "                     (DUORACE_COUNTDOWN=off in the environment does the same)\n"
        "\n"
        "Answers for the set-up dialogue, taken as if typed (the others are asked):\n"
        "  --players N        how many people race (0 to %d)\n"
        "  --arrow a|n        a: the yellow arrow shows the diagonal headings\n"
        "  --track NAME       the track file NAME.ort (empty: the plain default track)\n"
        "  --speed N          the cars' first delay (0 is fastest; start with 100 to 200)\n"
        "  --weather s|w|o|c  the pictures of a season\n"
        "  --laps N           the race ends when a car completes N laps (0: at Esc)\n"
        "  --time-trial       the player cars race alone until one completes the laps (3 unless\n"
        "                     --laps says); with 0 players the computer's car 1 does\n"
        "  --no-records       a time trial neither reads nor keeps records\n"
        "  --ghost DEMO       car 1 of that demo's race drives along as a ghost (a ring of dots)\n"
        "\n"
        "  -h, --help         this help\n"
        "  --version          the version and the licence\n"
        "A flag's value may also follow an equals sign (--replay=FILE); -- ends the flags.\n",
        ed.programName, ed.maxPlayers);
    if (ext.usage) std::fputs(ext.usage, stdout);
    exitAfterWriting();
}

[[noreturn]] void printVersion(const Edition& ed) {
    std::printf(
        "%s %s\n"
        "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        ed.programName, DUORACE_VERSION);
    exitAfterWriting();
}

std::optional<Question> answerFlag(const std::string& arg) {
    if (arg == "--players") return Question::PlayerCount;
    if (arg == "--arrow") return Question::Arrow;
    if (arg == "--track") return Question::Track;
    if (arg == "--speed") return Question::Speed;
    if (arg == "--weather") return Question::Weather;
    return std::nullopt;
}

[[noreturn]] void usageError(const std::string& message) { fatalError(2, message + " (try --help)"); }

// The flags, in the GNU habits: "--flag VALUE" or "--flag=VALUE" for a flag with a value,
// "--" ends the flags. The programs take no other arguments.
Options parseOptions(const Edition& ed, int argc, char** argv, const ProgramExtension& ext) {
    Options o;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            if (i + 1 < argc) usageError("unexpected argument \"" + std::string(argv[i + 1]) + "\"");
            break;
        }
        // "--flag=VALUE": the value is attached; a flag that takes none refuses it below.
        std::optional<std::string> attached;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            attached = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto value = [&](std::string& into, const char* what = "a file name") {
            if (attached) {
                into = *attached;
                attached.reset();
            } else {
                if (i + 1 >= argc) usageError(arg + " needs " + what);
                into = argv[++i];
            }
            if (into.empty()) usageError(arg + " needs " + what);
        };
        if (arg == "--replay")
            value(o.replay);
        else if (arg == "--record")
            value(o.record);
        else if (arg == "--trace")
            value(o.trace);
        else if (arg == "--screenshot")
            value(o.screenshot);
        else if (arg == "--times")
            value(o.times);
        else if (arg == "--ghost")
            value(o.ghost, "a demo file");
        else if (arg == "--headless")
            o.headless = true;
        else if (arg == "--window-console")
            o.windowConsole = true;
        else if (arg == "--time-trial")
            o.given.timeTrial = true;
        else if (arg == "--no-records")
            timeTrialSettings.keepRecords = false;
        else if (arg == "--no-countdown")
            o.noCountdown = true;
        else if (arg == "--laps") {
            std::string text;
            value(text, "a number of laps");
            std::int16_t laps = 0;
            bool bad = false;
            if (!parseWholeNumber(text, laps, bad) || bad || laps < 0 || text.find(' ') != std::string::npos)
                fatalError(2, "--laps \"" + text + "\" is not a number of laps from 0 to 32767");
            o.given.laps = laps;
        } else if (const auto q = answerFlag(arg)) {
            // An answer may be empty (the track's); the dialogue's own rules judge it.
            std::string text;
            if (attached) {
                text = *attached;
                attached.reset();
            } else {
                if (i + 1 >= argc) usageError(arg + " needs a value");
                text = argv[++i];
            }
            const std::string why = giveAnswer(ed, *q, text, o.given);
            if (!why.empty()) fatalError(2, arg + " \"" + text + "\" " + why);
        } else if (arg == "--help" || arg == "-h")
            help = true;
        else if (arg == "--version")
            version = true;
        else if (arg.empty() || arg[0] != '-')
            usageError("unexpected argument \"" + arg + "\"");
        else
            usageError("unknown flag \"" + arg + "\"");
        if (attached) usageError(arg + " takes no value");
    }
    if (help) printUsage(ed, ext);
    if (version) printVersion(ed);
    if (o.headless && o.replay.empty() && !ext.keysFromElsewhere) usageError("--headless needs --replay FILE");
    if (o.headless && o.windowConsole) usageError("--window-console needs the window, not --headless");
    return o;
}

// --ghost DEMO: car 1 of its race, worked out before anything else runs.
void loadGhostDemo(const std::string& path) {
    Demo demo;
    std::string error;
    if (!readDemoFile(path, demo, error)) {
        if (error.rfind("line ", 0) == 0) fatalError(2, "the ghost " + path + ": " + error);
        fatalError(2, "cannot open the ghost's demo \"" + path + "\": " + error);
    }
    if (!loadGhost(formatDemo(demo), 1, error))
        fatalError(2, "the ghost's demo \"" + path + "\" does not replay: " + error);
    ghost.forEveryRace = true;
}

// The window's console is there for a player to answer the dialogue. A replay's demo answers
// it: a replay started by a launcher, a script or a service with /dev/null for its input races
// in the window and ends after its results, as from a terminal, unless --window-console asks
// for the text screen (and its keys line after the results).
void startWindowConsole(const Options& o) {
    if (o.headless) return;
    if (!o.windowConsole && (!o.replay.empty() || !startedWithoutATerminal())) return;
    if (!windowConsoleStart() && o.windowConsole)
        fatalError(4, "cannot open a window for --window-console; run without it on a terminal");
}

// The track and 3, 2, 1 before a race a player drives here. A replay's keys are the demo's and
// a headless run shows nothing, so neither waits; a network race starts when both sides are
// ready, at once.
bool wantsCountdown(const Options& o, const ProgramExtension& ext) {
    if (o.headless || !o.replay.empty() || o.noCountdown || ext.beforeSetUp) return false;
    const char* setting = std::getenv("DUORACE_COUNTDOWN");
    const std::string value = setting ? setting : "";
    return value != "off" && value != "0" && value != "no";
}

}  // namespace

int runProgram(const Edition& ed, int argc, char** argv, const Backend* window, const ProgramExtension* extension) {
    holdStandardStreams();
    resetProgram(ed);
    setProgramName(ed.programName);
    const ProgramExtension ext = extension ? *extension : ProgramExtension{};
    Options o = parseOptions(ed, argc, argv, ext);
    installTerminalGuards();
    const bool windowed = !o.headless && window;
    if (windowed) installBackend(*window);
    const PassHooks& passes = windowed ? windowPasses : headlessPasses;
    installPassHooks(ext.wrapPasses ? ext.wrapPasses(passes) : passes);
    backendSetTitle(ed.programName);
    checkOutputs({o.record, o.trace, o.screenshot, o.times, o.replay});
    if (!o.replay.empty()) replayDemoFile(o.replay, o.given);
    if (!o.ghost.empty()) loadGhostDemo(o.ghost);
    startWindowConsole(o);
    startOutputs();
    // Network play ends at Esc, unless the host asks for a time trial: then its laps are part
    // of the set-up the sides agree on.
    if (ext.beforeSetUp) {
        // A time trial's laps are the host's, and go to the guest with its set-up.
        if (o.given.laps.value_or(0) > 0 && !o.given.timeTrial)
            usageError("--laps is for a race on one machine, or a network time trial");
        if (!o.given.timeTrial) o.given.laps = 0;
        if (o.given.timeTrial && !o.given.laps) o.given.laps = timeTrialLaps;
    }
    if (ext.beforeSetUp) ext.beforeSetUp(!o.replay.empty(), o.given);
    GivenAnswers given = o.given;
    const bool countdown = wantsCountdown(o, ext);
    int code = 0;
    for (;;) {
        setUpRace(given);
        setDisplayLostEnd(finishRun);
        signalsEndTheRace(true);
        if (countdown) showRaceStart();
        runRace();
        signalsEndTheRace(false);
        code = std::max(code, finishRun());
        // The window's console offers the next race; a network race is raced again only as the
        // extension agrees with the other side, and once without the console.
        if (!windowConsoleActive() || (ext.afterResults && !ext.raceAgain)) break;
        // As after the race the text mode came back: the results stay on the screen, and the
        // player chooses what comes next (after a replay too: its keys are used up).
        endReplay();
        if (ext.raceAgain) {
            if (!ext.raceAgain()) break;
            given = givenAll(answers);
            given.laps = raceLoop.lapsToWin;
            given.timeTrial = raceLoop.timeTrial;
            resetForNextRun();
            restartOutputs();
            if (ext.beforeSetUp) ext.beforeSetUp(false, given);
            continue;
        }
        // A signal ends the program after its race's results, as without the console.
        if (signalThatEndedTheRace() != 0) break;
        const std::uint8_t key = windowConsoleAskKey(
            "Enter: play again   R: the same answers again   G: against its ghost   Esc: end", true);
        if (key == keyEscape) return code;
        // G: the same answers, and the race just run drives along as a ghost (its winner's car).
        if (key == 'g') {
            const std::string demo = raceRecordingText();
            const std::vector<int> places = racePlaces(world, raceLoop);
            const int car = places.empty() ? 1 : places.front();
            given = givenAll(answers);
            given.laps = raceLoop.lapsToWin;
            given.timeTrial = raceLoop.timeTrial;
            resetForNextRun();
            restartOutputs();
            std::string why;
            if (!loadGhost(demo, car, why)) reportError("the race's ghost cannot drive: " + why);
            continue;
        }
        // Enter asks every question anew; R gives the last answers as if they were typed. The
        // files the flags name are written again for each race: they hold the last one.
        given = key == 'r' ? givenAll(answers) : GivenAnswers{};
        if (key == 'r') {
            given.laps = raceLoop.lapsToWin;
            given.timeTrial = raceLoop.timeTrial;
        }
        resetForNextRun();
        restartOutputs();
    }
    if (const int extensionCode = ext.afterResults ? ext.afterResults() : 0; extensionCode != 0) return extensionCode;
    // A race ended by a signal says so in its exit code (128 + the signal, as a shell shows a
    // program it ended), once the results and the outputs are out.
    if (const int sig = signalThatEndedTheRace(); sig != 0 && code == 0) return 128 + sig;
    return code;
}
