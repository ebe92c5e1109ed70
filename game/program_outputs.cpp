// SPDX-License-Identifier: GPL-3.0-or-later
// The run's outputs, from the checks before the dialogue to the last rename.
#include "game/program_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/lap_times.h"
#include "game/race_loop.h"
#include "platform/console.h"
#include "platform/game_folders.h"
#include "platform/output_file.h"
#include "platform/png_file.h"
#include "platform/runtime_error.h"

namespace {

// Settles before the dialogue which files a run may write, opens the trace for the race and writes
// the rest once it is over. One shared record carries the requested paths, the open trace and the
// finished mark between the steps: checkOutputs fills it, startOutputs lends the trace's stream to
// raceLoop, finishRun takes it back and writes the files, and restartOutputs readies the record
// for another race. A refusal ends the program, while a failure in finishRun is reported and
// becomes its exit code.
struct Outputs {
    RequestedOutputs requested;
    OutputFile trace;
    bool finished = false;
};

Outputs outputs;

// The game reads this track whatever the answers are.
constexpr const char* defaultTrack = "zakl.ort";

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

void report(const std::string& what, const std::string& path, const std::string& why) {
    reportError("cannot write " + what + " " + quoted(path) + ": " + why);
}

[[noreturn]] void refuse(const std::string& what, const std::string& path, const std::string& why) {
    fatalError(2, "cannot write " + what + " " + quoted(path) + ": " + why);
}

// An empty path is an output nobody asked for, so two of them do not clash.
bool sameOutput(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && (a == b || sameFile(a, b));
}

void check(const std::string& what, const std::string& path) {
    if (path.empty()) return;
    std::string why;
    if (!outputCheck(path, why)) refuse(what, path, why);
    if (sameOutput(path, outputs.requested.demo)) refuse(what, path, "it is the demo this run reads");
    if (sameFile(path, findGameFile(defaultTrack))) refuse(what, path, "it is the default track the game reads");
}

}  // namespace

void checkOutputs(const RequestedOutputs& requested) {
    outputs = Outputs{};
    outputs.requested = requested;
    const RequestedOutputs& r = outputs.requested;
    check("the trace", r.trace);
    check("the screenshot", r.screenshot);
    check("the demo", r.record);
    check("the lap times", r.times);
    // Four outputs make six pairs, tested as 3 + 2 + 1; a fifth output would have to be compared
    // with each of these four.
    if (sameOutput(r.trace, r.screenshot) || sameOutput(r.trace, r.record) || sameOutput(r.trace, r.times))
        fatalError(2, "the trace " + quoted(r.trace) + " is named as another output too");
    if (sameOutput(r.screenshot, r.record) || sameOutput(r.screenshot, r.times))
        fatalError(2, "the screenshot " + quoted(r.screenshot) + " is named as another output too");
    if (sameOutput(r.record, r.times))
        fatalError(2, "the demo " + quoted(r.record) + " is named as another output too");
}

void startOutputs() {
    const RequestedOutputs& r = outputs.requested;
    // Always: a time trial keeps its demo with its record.
    startRecording();
    if (!r.trace.empty()) {
        if (!outputOpen(outputs.trace, r.trace)) refuse("the trace", r.trace, outputs.trace.error);
        // raceLoop only borrows this stream; outputs.trace keeps it until finishRun.
        raceLoop.trace = outputStream(outputs.trace);
        if (!raceLoop.trace) {
            // Copied first, so that the message does not depend on what outputDiscard leaves in
            // the record.
            const std::string why = outputs.trace.error;
            outputDiscard(outputs.trace);
            refuse("the trace", r.trace, why);
        }
    }
}

int finishRun() {
    if (outputs.finished) return 0;
    // Set before the work, so that a second call, such as one through setDisplayLostEnd, returns 0
    // at once; runProgram keeps the larger code.
    outputs.finished = true;
    int code = 0;
    // The results go first: they are what the player waited for, whatever happens to a file.
    printResults();
    // Cleared so that an older error is not blamed; if stdout failed earlier and the flush sets no
    // errno, EIO is reported.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        reportError(std::string("cannot write the results: ") + std::strerror(errno ? errno : EIO));
        code = exitOutputFailed;
    }
    const RequestedOutputs& r = outputs.requested;
    if (!r.trace.empty()) {
        // The race loop lets go of the stream before outputFinish ends the file.
        raceLoop.trace = nullptr;
        if (!outputFinish(outputs.trace)) {
            report("the trace", r.trace, outputs.trace.error);
            code = exitOutputFailed;
        }
    }
    if (!r.screenshot.empty()) {
        std::string why;
        if (!writeScreenshot(r.screenshot, why)) {
            report("the screenshot", r.screenshot, why);
            code = exitOutputFailed;
        }
    }
    if (!r.record.empty()) {
        std::string why;
        if (!writeOutputFile(r.record, raceRecordingText(), why)) {
            report("the demo", r.record, why);
            code = exitOutputFailed;
        }
    }
    if (!r.times.empty()) {
        std::string why;
        if (!writeOutputFile(r.times, lapTimesFileText(raceLoop.times), why)) {
            report("the lap times", r.times, why);
            code = exitOutputFailed;
        }
    }
    return code;
}

void restartOutputs() {
    // Without this the next finishRun would return at once, with no results; the requested paths
    // stay as checkOutputs stored them.
    outputs.finished = false;
    outputs.trace = OutputFile{};
    startOutputs();
}
