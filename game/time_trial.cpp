// SPDX-License-Identifier: GPL-3.0-or-later
// The splits and the records of a time trial.
#include "game/time_trial.h"

#include <cstdint>
#include <optional>

#include "core/world.h"
#include "game/demo_session.h"
#include "game/lap_times.h"
#include "game/program_outputs.h"
#include "game/race_loop.h"
#include "game/records.h"
#include "platform/console.h"
#include "platform/runtime_error.h"

// Prints the laps and totals of a finished time trial and offers the best of them as records.
// showTimeTrialResults loads the old records first, walks the racing cars while it gathers the
// best total and best lap, and ends by giving both to takeRecord. That compares each with the
// record loaded earlier and leaves the replay check and the writing to storeRecord.
// timeTrialSettings has to be set before the call: with keepRecords off the splits still print,
// but no record is read or stored.
TimeTrialSettings timeTrialSettings;

// The sign is chosen apart from the digits, so formatRaceTime gets a magnitude: 58750 against
// 60000 gives d = -1250, a minus sign and the text of 1250. Equal times take the plus sign.
std::string differenceText(std::int64_t ms, std::int64_t than) {
    const std::int64_t d = ms - than;
    return (d < 0 ? "-" : "+") + formatRaceTime(d < 0 ? -d : d);
}

namespace {

void line(const std::string& text) {
    consoleWrite(text);
    consoleWriteLn();
}

// The record a race beats, kept when its replay agrees.
void takeRecord(const std::optional<Record>& old, const RecordKey& key, RecordKind kind, int car, std::int64_t ms) {
    // An equal time leaves the old record standing.
    if (old && ms >= old->ms) return;
    const char* what = kind == RecordKind::Total ? "total" : "lap";
    Record r{key, kind, car, ms, raceRecordingText()};
    std::string why;
    if (storeRecord(r, why))
        line(std::string(" A new record ") + what + ": " + formatRaceTime(ms) + " (car " + std::to_string(car) + ")");
    else
        reportError(std::string("the record ") + what + " " + formatRaceTime(ms) + " is not kept: " + why);
}

}  // namespace

void showTimeTrialResults() {
    // Without a key both records stay empty, so no difference is printed and the function returns
    // before takeRecord.
    const std::optional<RecordKey> key = timeTrialSettings.keepRecords ? currentRecordKey() : std::nullopt;
    std::vector<std::string> notes;
    std::optional<Record> total, lap;
    if (key) {
        total = loadRecord(*key, RecordKind::Total, notes);
        lap = loadRecord(*key, RecordKind::Lap, notes);
    }
    for (const std::string& n : notes) reportError(n);
    line(" Time trial, " + std::to_string(raceLoop.lapsToWin) + " laps");
    int bestCar = 0;
    // -1 stands for no time yet, so the first time found is taken whatever its size.
    std::int64_t bestTotal = -1, bestLapMs = -1;
    int bestLapCar = 0;
    for (const int k : racingCars(raceLoop)) {
        const std::vector<std::int64_t> laps = lapDurations(raceLoop.times, k);
        for (std::size_t i = 0; i < laps.size(); ++i)
            line(" Car " + std::to_string(k) + "  lap " + std::to_string(i + 1) + "  " + formatRaceTime(laps[i]));
        const std::int64_t done = lapEndMs(raceLoop.times, k, raceLoop.lapsToWin);
        std::string sum = " Car " + std::to_string(k) + "  best " +
                          (laps.empty() ? "--:--.---" : formatRaceTime(bestLap(raceLoop.times, k)));
        const bool ours = timeTrialSettings.ownCar == 0 || k == timeTrialSettings.ownCar;
        if (done >= 0) {
            sum += "  total " + formatRaceTime(done);
            if (total) sum += "  record " + formatRaceTime(total->ms) + " " + differenceText(done, total->ms);
            // The strict comparison keeps the earlier car when two totals are equal.
            if (ours && (bestTotal < 0 || done < bestTotal)) {
                bestTotal = done;
                bestCar = k;
            }
        }
        line(sum);
        // Another side's car has its lines printed above, but its laps must not count for this
        // side's record.
        if (timeTrialSettings.ownCar != 0 && k != timeTrialSettings.ownCar) continue;
        // One completed lap is enough here, so a car that never finished the race can still set
        // the lap record.
        if (!laps.empty() && (bestLapMs < 0 || bestLap(raceLoop.times, k) < bestLapMs)) {
            bestLapMs = bestLap(raceLoop.times, k);
            bestLapCar = k;
        }
    }
    if (lap && bestLapMs >= 0)
        line(" Best lap record " + formatRaceTime(lap->ms) + " " + differenceText(bestLapMs, lap->ms));
    if (!key) return;
    if (bestTotal >= 0) takeRecord(total, *key, RecordKind::Total, bestCar, bestTotal);
    if (bestLapMs >= 0) takeRecord(lap, *key, RecordKind::Lap, bestLapCar, bestLapMs);
}
