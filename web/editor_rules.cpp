// SPDX-License-Identifier: GPL-3.0-or-later
// The track editor's link to the tools' own code: the page hands it a track source, a track
// file's bytes or a check race's trace and gets back what trackc and trackcheck would say, so
// the page and the command line judge a track by the same rules. Text crosses in one input
// buffer the page fills (editorInput) and comes back as a C string; a track crosses as the
// 19,860 bytes of a track file (editorTrackBytes).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/track_files.h"
#include "tools/track_rules.h"
#include "tools/track_text.h"

namespace {

std::string input;
std::string output;
TrackInfo info;  // the author's lines of the source compiled last
std::uint8_t trackBytes[trackFileBytes];

std::unique_ptr<Track> decoded() {
    auto t = std::make_unique<Track>();
    decodeTrack(trackBytes, sizeof trackBytes, *t);
    return t;
}

const char* answer(std::string text) {
    output = std::move(text);
    return output.c_str();
}

}  // namespace

extern "C" {

// Room for size bytes of text; the page writes them there before a call that reads the input.
EMSCRIPTEN_KEEPALIVE char* editorInput(int size) {
    input.assign(static_cast<std::size_t>(size), '\0');
    return input.data();
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* editorTrackBytes() { return trackBytes; }

// Compiles the input as trackc does into the track bytes: "" when it compiles, else the error.
EMSCRIPTEN_KEEPALIVE const char* editorCompile() {
    auto t = std::make_unique<Track>();
    std::string error;
    info = {};
    if (!parseTrackText(input, *t, error, &info)) return answer(error.empty() ? "cannot read the track" : error);
    encodeTrack(*t, trackBytes);
    return answer("");
}

// The source of the track bytes as trackc --decompile writes it, named by the input.
// The author's lines of the source compiled last: 0 author, 1 licence, 2 about.
EMSCRIPTEN_KEEPALIVE const char* editorInfo(int which) {
    return which == 0 ? info.author.c_str() : which == 1 ? info.licence.c_str() : info.about.c_str();
}

// The source of the track bytes as trackc writes it; the input holds the track's name, then its
// author, licence and about lines (empty ones are left out), one a line.
EMSCRIPTEN_KEEPALIVE const char* editorSource() {
    std::string fields[4];
    std::size_t at = 0;
    for (std::string& f : fields) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        if (at <= input.size()) f = input.substr(at, end - at);
        at = end + 1;
    }
    return answer(formatTrackText(*decoded(), fields[0], TrackInfo{fields[1], fields[2], fields[3]}));
}

// The value check of the track bytes: "1" (passes) or "0", then trackcheck's lines, one a line.
EMSCRIPTEN_KEEPALIVE const char* editorCheck() {
    bool ok = true;
    std::string text;
    for (const std::string& line : valueReport(*decoded(), ok)) text += line + "\n";
    return answer((ok ? "1\n" : "0\n") + text);
}

// The programs the check races in, one a line: the name, then the racing cars ("duorace 1 2 3 4").
EMSCRIPTEN_KEEPALIVE const char* editorCheckPrograms() {
    std::string text;
    for (const CheckProgram& p : checkPrograms()) {
        text += p.name;
        for (int car : p.racing) text += " " + std::to_string(car);
        text += "\n";
    }
    return answer(text);
}

// The demo a check race replays on the track named by the input.
EMSCRIPTEN_KEEPALIVE const char* editorCheckDemo(int passes) { return answer(checkDemo(input, passes)); }

// Why the program did not race on the track, from its output in the input ("" when it did).
EMSCRIPTEN_KEEPALIVE const char* editorRefusal(int program) {
    return answer(refusal(checkPrograms()[static_cast<std::size_t>(program)].name, input));
}

// A check race's result from its trace in the input: "!" and the error on the next line, or a
// line a racing car: car, laps, longest stand-still, the pass it began, 1 or 0 (passes), and
// trackcheck's line for it, separated by tabs.
EMSCRIPTEN_KEEPALIVE const char* editorCarRuns(int program, int passes) {
    const CheckProgram& p = checkPrograms()[static_cast<std::size_t>(program)];
    CarRun runs[5];
    std::string error;
    if (!readCheckTrace(p.name, input, passes, runs, error)) return answer("!\n" + error);
    std::string text;
    for (int car : p.racing) {
        bool ok = true;
        const std::string line = carLine(car, runs[car], ok);
        text += std::to_string(car) + "\t" + std::to_string(runs[car].laps) + "\t" +
                std::to_string(runs[car].longestStand) + "\t" + std::to_string(runs[car].standFrom) + "\t" +
                (ok ? "1" : "0") + "\t" + line + "\n";
    }
    return answer(text);
}

// The passes a check races for, and the longest stand-still and fewest laps it lets through.
EMSCRIPTEN_KEEPALIVE int editorCheckPasses() { return checkPasses; }
EMSCRIPTEN_KEEPALIVE int editorMaxStandStill() { return maxStandStill; }
}
