// SPDX-License-Identifier: GPL-3.0-or-later
// Record files: written, read, checked by replay.
#include "game/records.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/answers.h"
#include "core/demo_file.h"
#include "core/edition.h"
#include "game/race_loop.h"
#include "platform/game_folders.h"
#include "platform/output_file.h"
#include "platform/scratch_folder.h"
#include "platform/self_replay.h"

namespace fs = std::filesystem;

namespace {

// The demo makes up nearly all of a record, so its own limit is raised by 4096 bytes for the text
// lines above it.
constexpr std::size_t maxRecordBytes = maxDemoBytes + 4096;

// Reads in binary so that demo bytes come through unchanged. A file over the limit returns false
// with out already filled, so callers must go by the result and not by out.
bool readWhole(const std::string& path, std::string& out, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return out.size() <= limit;
}

// The hash of the track file's contents, so a renamed track keeps its records and an edited one
// loses them. An empty result means that no usable file was found; currentRecordKey then makes no
// key.
std::string trackHashOf(const std::string& trackName) {
    if (trackName.empty() || trackName.find('\0') != std::string::npos) return "";
    const std::string path = findGameFile(trackName + ".ort");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "";
    std::string bytes;
    if (!readWhole(path, bytes, 16 << 20)) return "";
    return contentHash(bytes);
}

// These words go into both the file name and the "kind" line, and parseRecord compares against the
// same two literals, so a change here must be made there too.
const char* kindName(RecordKind kind) { return kind == RecordKind::Total ? "total" : "lap"; }

// A folder of our own for a replay's files, removed with them afterwards.
struct ScratchFolder {
    // Empty when no folder could be made; replayConfirms checks for that before it builds paths
    // from it.
    std::string path;
    ScratchFolder() : path(makeScratchFolder("duorace-record")) {}
    ~ScratchFolder() {
        // The error_code form keeps remove_all from throwing out of a destructor; a folder that
        // can't be removed is left behind.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// One lap of one car as the replay's times file gives it. ms runs on from lap to lap, so a single
// lap's time is the difference between two of the car's lines.
struct TimesLine {
    int car, lap;
    std::int64_t pass, ms;
};

// Stops at the first text that isn't four numbers and returns the lines read up to there; empty
// text gives an empty list.
std::vector<TimesLine> readTimes(const std::string& text) {
    std::vector<TimesLine> out;
    std::istringstream in(text);
    TimesLine t{};
    while (in >> t.car >> t.lap >> t.pass >> t.ms) out.push_back(t);
    return out;
}

}  // namespace

// 64-bit FNV-1a, written as 16 lower-case hex digits with leading zeros. Record files and
// default_times.txt hold these hashes, so any change to the result orphans both.
std::string contentHash(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        // Without the cast, a byte of 0x80 or more could be sign-extended where char is signed,
        // and the hash would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

std::optional<RecordKey> currentRecordKey() {
    const std::string track = trackHashOf(answers.trackName);
    if (track.empty()) return std::nullopt;
    // No players still means one car, the computer's car 1; replayConfirms applies the same rule
    // to the demo's answers.
    const auto cars = static_cast<std::int16_t>(std::max<int>(answers.playerCount, 1));
    return RecordKey{edition->programName, track, answers.speed, answers.weather, raceLoop.lapsToWin, cars};
}

namespace {

// A one-car trial's names and files are as they were before the cars counted.
std::string carsSuffix(const RecordKey& key) { return key.cars == 1 ? "" : "-" + std::to_string(key.cars) + "cars"; }

}  // namespace

// Built from the whole key and the kind, so each pair has one file. Speed 3, weather s and 5 laps
// end in "-3-s-5.total" for one car and "-3-s-5-2cars.total" for two.
std::string recordFileName(const RecordKey& key, RecordKind kind) {
    return key.program + "-" + key.track + "-" + std::to_string(key.speed) + "-" + std::string(1, key.weather) + "-" +
           std::to_string(key.laps) + carsSuffix(key) + "." + kindName(kind);
}

// parseRecord expects exactly this order of lines. The demo comes last and raw, with no length
// given, because it runs to the end of the text.
std::string formatRecord(const Record& r) {
    std::string text = "duorace record 1\n";
    text += "program " + r.key.program + "\n";
    text += "track " + r.key.track + "\n";
    text += "speed " + std::to_string(r.key.speed) + "\n";
    text += "weather " + std::string(1, r.key.weather) + "\n";
    text += "laps " + std::to_string(r.key.laps) + "\n";
    if (r.key.cars != 1) text += "cars " + std::to_string(r.key.cars) + "\n";
    text += std::string("kind ") + kindName(r.kind) + "\n";
    text += "car " + std::to_string(r.car) + "\n";
    text += "ms " + std::to_string(r.ms) + "\n";
    text += "demo\n" + r.demo;
    return text;
}

// Reads the lines strictly in formatRecord's order. On failure why holds the reason and out is
// untouched, since the record is built in r and moved over only at the end.
bool parseRecord(const std::string& text, Record& out, std::string& why) {
    Record r{};
    std::size_t at = 0;
    const auto nextLine = [&](std::string& line) {
        if (at >= text.size()) return false;
        const std::size_t end = text.find('\n', at);
        // A line counts only with its newline, so a header cut off in mid-line is refused.
        if (end == std::string::npos) return false;
        line = text.substr(at, end - at);
        // end lies inside the text, so at is at most text.size(); the compare and substr calls
        // further down rely on that not to throw.
        at = end + 1;
        return true;
    };
    // "NAME VALUE": the value of the line named, as a number within bounds when asked.
    const auto field = [&](const char* name, std::string& value) {
        std::string line;
        if (!nextLine(line) || line.rfind(std::string(name) + " ", 0) != 0) {
            why = std::string("no \"") + name + "\" line where it belongs";
            return false;
        }
        value = line.substr(std::char_traits<char>::length(name) + 1);
        return true;
    };
    const auto number = [&](const char* name, std::int64_t low, std::int64_t high, std::int64_t& into) {
        std::string value;
        if (!field(name, value)) return false;
        // These checks keep stoll from throwing: at least one digit, a minus only in front, and at
        // most 18 characters, which always fit in 64 bits.
        if (value.empty() || value.size() > 18 || value.find_first_not_of("-0123456789") != std::string::npos ||
            value.find('-', 1) != std::string::npos || value == "-") {
            why = std::string("\"") + name + "\" is not a number";
            return false;
        }
        into = std::stoll(value);
        if (into < low || into > high) {
            why = std::string("\"") + name + "\" is out of range";
            return false;
        }
        return true;
    };
    std::string line, value;
    if (!nextLine(line) || line != "duorace record 1") {
        why = "it does not start with \"duorace record 1\"";
        return false;
    }
    std::int64_t n = 0;
    if (!field("program", r.key.program)) return false;
    // Either program's record parses; replayConfirms then accepts only the one that is running.
    if (r.key.program != "duorace" && r.key.program != "solorace") {
        why = "it names no program of the game";
        return false;
    }
    if (!field("track", r.key.track)) return false;
    if (r.key.track.size() != 16 || r.key.track.find_first_not_of("0123456789abcdef") != std::string::npos) {
        why = "its track is not 16 hex digits";
        return false;
    }
    if (!number("speed", 0, 32767, n)) return false;
    r.key.speed = static_cast<std::int16_t>(n);
    if (!field("weather", value)) return false;
    if (value.size() != 1 || !weatherAccepted(static_cast<unsigned char>(value[0]))) {
        why = "its weather is not s, w, o or c";
        return false;
    }
    r.key.weather = value[0];
    if (!number("laps", 1, 32767, n)) return false;
    r.key.laps = static_cast<std::int16_t>(n);
    // "cars N" only where more than one car raced.
    if (text.compare(at, 5, "cars ") == 0) {
        // Only 2 is accepted. A "cars 1" line is refused, so a one-car record has a single written
        // form, the one without the line.
        if (!number("cars", 2, 2, n)) return false;
        r.key.cars = static_cast<std::int16_t>(n);
    }
    if (!field("kind", value)) return false;
    if (value != "total" && value != "lap") {
        why = "its kind is neither total nor lap";
        return false;
    }
    r.kind = value == "total" ? RecordKind::Total : RecordKind::Lap;
    if (!number("car", 1, 4, n)) return false;
    r.car = static_cast<int>(n);
    if (!number("ms", 1, std::int64_t{1} << 50, r.ms)) return false;
    if (!nextLine(line) || line != "demo") {
        why = "no \"demo\" line where it belongs";
        return false;
    }
    // Everything after the "demo" line, newlines and zero bytes included.
    r.demo = text.substr(at);
    if (r.demo.empty()) {
        why = "it holds no demo";
        return false;
    }
    out = std::move(r);
    return true;
}

// Checks run from cheap to dear: program, demo file, answers, key, and only then a full replay
// whose time must equal the record's to the millisecond.
bool replayConfirms(const Record& r, std::string& why) {
    if (r.key.program != edition->programName) {
        why = "it is a record of " + r.key.program;
        return false;
    }
    // Lives until the function returns, so each return below also removes the demo and times
    // files.
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        why = "no folder for its replay";
        return false;
    }
    const std::string demoPath = scratch.path + "/record.demo";
    const std::string timesPath = scratch.path + "/record.times";
    if (!writeOutputFile(demoPath, r.demo, why)) return false;
    Demo demo;
    if (!readDemoFile(demoPath, demo, why)) {
        why = "its demo is damaged: " + why;
        return false;
    }
    Answers a;
    std::vector<std::string> lines;
    for (const DemoAnswer& d : demo.answers) lines.push_back(d.text);
    if (!answersOfLines(*edition, lines, a, why)) {
        why = "its demo's answers: " + why;
        return false;
    }
    // The key's claims are compared with what the demo itself was driven with; otherwise a time
    // from a shorter or slower race could stand under this key. The track is compared by contents,
    // not by name.
    if (!demo.timeTrial || demo.laps != r.key.laps || a.speed != r.key.speed || a.weather != r.key.weather ||
        trackHashOf(a.trackName) != r.key.track || std::max<int>(a.playerCount, 1) != r.key.cars) {
        why = "its demo is not a time trial of that track, speed, weather, laps and cars";
        return false;
    }
    std::string error;
    if (!runSelf({"--headless", "--replay", demoPath, "--times", timesPath, "--no-records"}, error)) {
        why = "its demo does not replay: " + error;
        return false;
    }
    std::string text;
    readWhole(timesPath, text, 16 << 20);
    // Stays -1 when the times hold no matching lap, which includes a times file that couldn't be
    // read.
    std::int64_t got = -1;
    std::int64_t from = 0;
    for (const TimesLine& t : readTimes(text)) {
        if (t.car != r.car) continue;
        if (r.kind == RecordKind::Total && t.lap == r.key.laps) got = t.ms;
        // Keeps the car's shortest lap. With ms of 12000, 23000 and 35000 the laps are 12000,
        // 11000 and 12000, so got ends at 11000; for a three-lap total it would be 35000.
        if (r.kind == RecordKind::Lap && (got < 0 || t.ms - from < got)) got = t.ms - from;
        // Moves on only for the record's own car, as other cars' lines were skipped above.
        from = t.ms;
    }
    if (got != r.ms) {
        why = "its demo replays to " + (got < 0 ? std::string("no such time") : std::to_string(got) + " ms") +
              ", not its " + std::to_string(r.ms) + " ms";
        return false;
    }
    return true;
}

std::optional<Record> defaultRecord(const RecordKey& key, RecordKind kind) {
    // The shipped times are a lone car's.
    if (key.cars != 1) return std::nullopt;
    // default_times.txt: "HASH TURNS NAME", the car turns of a good lap of a shipped track. A
    // player car turns every `speed` passes (every pass at 0), so a lap of those turns takes
    // TURNS * (6 + max(speed, 1)) ms.
    std::ifstream in(findGameFile("default_times.txt"));
    // A missing file simply gives no lines, and so no default.
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream line(text);
        std::string hash;
        std::int64_t turns = 0;
        // Malformed lines and other tracks are passed over, and the first match wins. The cap on
        // turns keeps the products below well inside 64 bits.
        if (!(line >> hash >> turns) || hash != key.track || turns <= 0 || turns > 1'000'000) continue;
        const std::int64_t lap = turns * (6 + std::max<std::int64_t>(key.speed, 1));
        // Car 0 and an empty demo mark a default that no one drove. With 2000 turns at speed 3 a
        // lap is 2000 * 9 = 18000 ms, and a three-lap total is 54000.
        return Record{key, kind, 0, kind == RecordKind::Total ? lap * key.laps : lap, ""};
    }
    return std::nullopt;
}

// A stored record is replayed each time it is loaded. A refused file adds a note and falls back to
// the default; a file that doesn't exist falls back without one.
std::optional<Record> loadRecord(const RecordKey& key, RecordKind kind, std::vector<std::string>& notes) {
    const fs::path folder = recordsFolder();
    if (!folder.empty()) {
        const fs::path file = folder / recordFileName(key, kind);
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::string text, why;
            Record r;
            // Why the file cannot stand as this race's record; empty when it can.
            const auto refusal = [&]() -> std::string {
                if (!fs::is_regular_file(file, ec) || !readWhole(file.string(), text, maxRecordBytes))
                    return "it cannot be read";
                if (!parseRecord(text, r, why)) return why;
                // Catches a file renamed or copied to another race's name, since the name alone
                // proves nothing.
                if (!(r.key == key) || r.kind != kind) return "it is a record of another race";
                if (!replayConfirms(r, why)) return why;
                return "";
            };
            const std::string refused = refusal();
            // r is filled by the refusal call, so it may be used only after that call came back
            // empty.
            if (refused.empty()) return r;
            notes.push_back("record " + file.filename().string() + " skipped: " + refused);
        }
    }
    return defaultRecord(key, kind);
}

// Confirms by replay before anything is written. It doesn't compare with a record already stored
// under that name, so whether r is better is the caller's to decide.
bool storeRecord(const Record& r, std::string& why) {
    if (!replayConfirms(r, why)) return false;
    const fs::path folder = recordsFolder();
    if (folder.empty()) {
        why = "there is no home folder to keep it in";
        return false;
    }
    std::error_code ec;
    // An error here isn't reported by itself; the write that follows decides the result.
    fs::create_directories(folder, ec);
    return writeOutputFile((folder / recordFileName(r.key, r.kind)).string(), formatRecord(r), why);
}
