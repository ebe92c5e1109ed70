// SPDX-License-Identifier: GPL-3.0-or-later
// Lap times: counted as the race runs, shown and written after it.
#include "game/lap_times.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/world.h"

void resetLapTimes(LapTimes& t) {
    t = LapTimes{};
    // A pass allocates nothing: room for more laps than a race of hours counts, made before it.
    t.laps.reserve(4096);
}

void noteLapTimes(LapTimes& t, const World& world, std::int64_t pass, int turnsThisPass,
                  const std::int16_t lapsBefore[5]) {
    t.turns += turnsThisPass;
    for (int k = 1; k <= 4; ++k) {
        const std::int16_t laps = world.cars[k].laps;
        // A turn counts at most one lap, and a car takes at most one turn a pass.
        if (laps != lapsBefore[k]) t.laps.push_back({k, laps, pass, raceTimeMs(t, pass)});
    }
}

std::int64_t raceTimeMs(const LapTimes& t, std::int64_t pass) { return pass * msPerPass + t.turns * msPerTurn; }

std::string formatRaceTime(std::int64_t ms) {
    if (ms < 0) ms = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

std::vector<std::int64_t> lapDurations(const LapTimes& times, int car) {
    std::vector<std::int64_t> out;
    std::int64_t from = 0;
    for (const LapTime& t : times.laps) {
        if (t.car != car) continue;
        out.push_back(t.ms - from);
        from = t.ms;
    }
    return out;
}

std::int64_t bestLap(const LapTimes& t, int car) {
    const std::vector<std::int64_t> d = lapDurations(t, car);
    return d.empty() ? -1 : *std::min_element(d.begin(), d.end());
}

std::int64_t lapEndMs(const LapTimes& times, int car, int lap) {
    int seen = 0;
    for (const LapTime& t : times.laps)
        if (t.car == car && ++seen == lap) return t.ms;
    return -1;
}

std::string lapTimesFileText(const LapTimes& times) {
    std::string text;
    char line[96];
    for (const LapTime& t : times.laps) {
        std::snprintf(line, sizeof line, "%d %d %" PRId64 " %" PRId64 "\n", t.car, t.lap, t.pass, t.ms);
        text += line;
    }
    return text;
}

std::string lastAndBestText(const LapTimes& t, int car) {
    const std::vector<std::int64_t> d = lapDurations(t, car);
    if (d.empty()) return "";
    return "last " + formatRaceTime(d.back()) + " best " + formatRaceTime(*std::min_element(d.begin(), d.end()));
}

std::vector<std::string> lapTimesScreenLines(const LapTimes& t, const std::vector<int>& cars, int width) {
    std::vector<std::string> lines;
    for (const int k : cars) {
        const std::vector<std::int64_t> d = lapDurations(t, k);
        if (d.empty()) continue;
        const std::string head = " Car " + std::to_string(k) + "  best " + formatRaceTime(bestLap(t, k)) + "  laps";
        // The last laps that fit, with "..." where earlier ones were left out.
        std::string tail;
        std::size_t first = d.size();
        while (first > 0) {
            const std::string next = " " + formatRaceTime(d[first - 1]) + tail;
            const std::size_t more = first > 1 ? 4 : 0;
            if (static_cast<int>(head.size() + next.size() + more) > width) break;
            tail = next;
            --first;
        }
        lines.push_back(head + (first > 0 ? " ..." : "") + tail);
    }
    return lines;
}
