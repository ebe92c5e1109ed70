// SPDX-License-Identifier: GPL-3.0-or-later
// Track sources: parsing and formatting.
#include "tools/track_text.h"

#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Converts a track between its text source and the Track structure, in both directions. The legend
// table serves both ways through mapCharacter and mapCode, and a code without a character travels
// as '?' in the map plus a cell line with its number. parseTrackText reads line by line, takes the
// 99 map rows in one go when it meets "map", and checks for missing parts only at the end.
// formatTrackText writes the parts in an order the parser accepts, so a change to one of the two
// needs its counterpart in the other.
constexpr struct {
    char c;
    int code;
} legend[] = {{'.', 0},  {'g', 1},  {'s', 2},  {'m', 3},  {'w', 4}, {'j', 5},
              {'T', 10}, {'~', 11}, {'O', 12}, {'P', 13}, {'B', 14}};

// The whole word must be the number: "12x" stops before the end and fails, "40000" exceeds the
// range, and a lone "+" or "+-5" keeps its plus sign, which from_chars does not take. On failure
// value is left as it was.
bool parseInt16(const std::string& word, std::int16_t& value) {
    // from_chars, not stol: the page's build of this file has no exceptions, and a word that
    // is no number must be an error there too, not an abort. A leading '+' is taken, as
    // strtol takes it.
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    long v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, 10);
    if (first == last || ec != std::errc{} || end != last || v < -32768 || v > 32767) return false;
    value = static_cast<std::int16_t>(v);
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

// Codes between the legend's entries, such as 6, give '?', which the table must never use as a
// character of its own.
char mapCharacter(int code) {
    for (const auto& l : legend)
        if (l.code == code) return l.c;
    return '?';
}

// Two negative results keep apart a cell whose code follows later (-1) and a character that is an
// error (-2).
int mapCode(char c) {
    if (c == '?') return -1;
    for (const auto& l : legend)
        if (l.c == c) return l.code;
    return -2;
}

// The track is cleared first and filled while reading, so after a failure it holds a partial
// result and must not be used. Author, licence and about are collected in said and handed over
// only on success.
bool parseTrackText(const std::string& text, Track& track, std::string& error, TrackInfo* info) {
    std::memset(&track, 0, sizeof track);
    TrackInfo said;
    bool saidGiven[3] = {};
    const struct {
        const char* keyword;
        std::string TrackInfo::*field;
    } infoLines[] = {{"author", &TrackInfo::author}, {"licence", &TrackInfo::licence}, {"about", &TrackInfo::about}};
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool sawHeader = false, sawMap = false, sawCount = false;
    // Indexed from 1 like the grid, hence the extra row and column. placeholder marks the '?'
    // cells of the map and cellGiven those whose cell line has come; the two are compared at the
    // end.
    bool placeholder[gridSize + 1][gridSize + 1] = {};
    bool cellGiven[gridSize + 1][gridSize + 1] = {};
    bool startGiven[5] = {};
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The text of these lines is kept as written, blanks and all, so they are matched
        // before the line is split into words; they may stand anywhere outside the map.
        bool infoLine = false;
        for (int i = 0; i < 3 && !infoLine; ++i) {
            const std::string keyword = infoLines[i].keyword;
            // The keyword must be the whole first word: "authors X" is not an author line. Just
            // one blank is dropped after it, so "about  fast" with two blanks keeps one in the
            // text, and "about" alone gives an empty text.
            if (line.compare(0, keyword.size(), keyword) != 0 ||
                (line.size() > keyword.size() && line[keyword.size()] != ' '))
                continue;
            if (saidGiven[i]) return fail(keyword + " given twice");
            // Noted separately from the text, because a keyword with nothing after it also counts
            // as given.
            saidGiven[i] = infoLine = true;
            said.*infoLines[i].field = line.size() > keyword.size() ? line.substr(keyword.size() + 1) : "";
        }
        if (infoLine) continue;
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (!sawHeader) {
            if (w[0] != "track" || w.size() != 2) return fail("a track source starts with \"track NAME\"");
            sawHeader = true;
            continue;
        }
        if (w[0] == "map" && w.size() == 1) {
            if (sawMap) return fail("a second map");
            sawMap = true;
            // The rows are read here and not by the outer loop, so '#' and blank lines have no
            // special meaning inside the map, and lineNumber has to be advanced by hand for the
            // error messages.
            for (int y = 1; y <= gridSize; ++y) {
                if (!std::getline(in, line)) {
                    ++lineNumber;
                    return fail("the map ends after " + std::to_string(y - 1) + " of 99 rows");
                }
                ++lineNumber;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.size() != static_cast<std::size_t>(gridSize))
                    return fail("map row " + std::to_string(y) + " has " + std::to_string(line.size()) +
                                " cells, not 99");
                for (int x = 1; x <= gridSize; ++x) {
                    const char c = line[static_cast<std::size_t>(x - 1)];
                    const int code = mapCode(c);
                    if (code == -2)
                        return fail("map row " + std::to_string(y) + ", column " + std::to_string(x) + ": '" +
                                    std::string(1, c) + "' is not in the legend");
                    // The grid stays at 0 here, which is also the code of road, so only this mark
                    // tells an open cell from a real road cell.
                    if (code == -1)
                        placeholder[x][y] = true;
                    else
                        track.grid[x][y] = static_cast<TileCode>(code);
                }
            }
            continue;
        }
        std::vector<std::int16_t> v;
        // Every word after the first is converted before the keyword is looked at, so a comment at
        // the end of a line is refused as not being a number.
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::int16_t n = 0;
            if (!parseInt16(w[i], n)) return fail("\"" + w[i] + "\" is not a whole number from -32768 to 32767");
            v.push_back(n);
        }
        auto needs = [&](std::size_t count) { return v.size() == count; };
        if (w[0] == "cell") {
            if (!needs(3)) return fail("cell X Y CODE");
            // This test comes before the lookups below because v[0] and v[1] become array indexes.
            if (!insideGrid(v[0], v[1])) return fail("cell outside the grid");
            // No cell is marked before the map has been read, so a cell line standing above the
            // map fails here too.
            if (!placeholder[v[0]][v[1]]) return fail("cell given for a map cell that is not '?'");
            if (cellGiven[v[0]][v[1]]) return fail("cell given twice");
            cellGiven[v[0]][v[1]] = true;
            track.grid[v[0]][v[1]] = v[2];
        } else if (w[0] == "start") {
            if (!needs(4) || v[0] < 1 || v[0] > 4) return fail("start K X Y HEADING, K from 1 to 4");
            if (startGiven[v[0]]) return fail("start cell " + std::to_string(v[0]) + " given twice");
            startGiven[v[0]] = true;
            track.startCells[v[0]] = {v[1], v[2], v[3]};
        } else if (w[0] == "checkpoint") {
            if (!needs(3) || v[0] < 1 || v[0] > 8) return fail("checkpoint K X Y, K from 1 to 8");
            track.checkpoints[v[0]] = {v[1], v[2]};
        } else if (w[0] == "waypoint") {
            if (!needs(3) || v[0] < 1 || v[0] > 50) return fail("waypoint K X Y, K from 1 to 50");
            track.waypoints[v[0]] = {v[1], v[2]};
        } else if (w[0] == "waypoints") {
            if (!needs(1)) return fail("waypoints N");
            if (sawCount) return fail("waypoints given twice");
            sawCount = true;
            track.waypointCount = v[0];
        } else {
            return fail("unknown line \"" + w[0] + "\"");
        }
    }
    if (!sawHeader) {
        error = "empty track source";
        return false;
    }
    if (!sawMap) {
        error = "the track source has no map";
        return false;
    }
    // A start cell cannot be left out the way a checkpoint or waypoint can, where the zeros from
    // the clearing stand for a missing one.
    for (int k = 1; k <= 4; ++k)
        if (!startGiven[k]) {
            error = "start cell " + std::to_string(k) + " is missing";
            return false;
        }
    if (!sawCount) {
        error = "the waypoint count (\"waypoints N\") is missing";
        return false;
    }
    for (int x = 1; x <= gridSize; ++x)
        for (int y = 1; y <= gridSize; ++y)
            if (placeholder[x][y] && !cellGiven[x][y]) {
                error = "map cell " + std::to_string(x) + "," + std::to_string(y) + " is '?' but has no cell line";
                return false;
            }
    if (info) *info = said;
    return true;
}

// The name must be a single word without blanks, since the parser accepts exactly two words on the
// header line. Empty info texts are left out and come back as empty strings.
std::string formatTrackText(const Track& t, const std::string& name, const TrackInfo& info) {
    std::string out = "track " + name + "\n";
    if (!info.author.empty()) out += "author " + info.author + "\n";
    if (!info.licence.empty()) out += "licence " + info.licence + "\n";
    if (!info.about.empty()) out += "about " + info.about + "\n";
    out += "# Legend: . road  g grass  s sand  m mud  w shallow water  j jump\n";
    out += "#         T tree  P conifer  B bush  ~ deep water  O hole  ? see its cell line\n";
    out += "# Rows run from y = 1 (top) to 99, columns from x = 1 (left) to 99.\n";
    std::string tens = "#   ", ones = "#   ";
    for (int x = 1; x <= gridSize; ++x) {
        tens += x % 10 == 0 ? static_cast<char>('0' + x / 10) : ' ';
        ones += static_cast<char>('0' + x % 10);
    }
    out += tens + "\n" + ones + "\n";
    out += "map\n";
    // Collected while the map is written and appended after it, because the parser takes a cell
    // line only once it has seen the '?'. Code 7 at 12,30 becomes "cell 12 30 7".
    std::string cells;
    for (int y = 1; y <= gridSize; ++y) {
        for (int x = 1; x <= gridSize; ++x) {
            const char c = mapCharacter(t.grid[x][y]);
            out += c;
            if (c == '?')
                cells +=
                    "cell " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(t.grid[x][y]) + "\n";
        }
        out += '\n';
    }
    out += cells;
    out += "# start K X Y HEADING (0 north, 2 east, 4 south, 6 west): the finish line\n";
    for (int k = 1; k <= 4; ++k) {
        const Place& s = t.startCells[k];
        out += "start " + std::to_string(k) + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
               std::to_string(s.heading) + "\n";
    }
    out += "# checkpoint K X Y: a car must stand on one of them between laps\n";
    for (int k = 1; k <= 8; ++k) {
        const Cell& c = t.checkpoints[k];
        // Leaving out 0,0 loses nothing: the parser clears the track first, so the missing line
        // reads back as 0,0.
        if (c.x == 0 && c.y == 0) continue;
        out += "checkpoint " + std::to_string(k) + " " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    }
    out += "# waypoint K X Y: the computer cars' route\n";
    // Goes through all 50 entries and not just up to waypointCount, so that points beyond the
    // count survive the round trip.
    for (int k = 1; k <= 50; ++k) {
        const Cell& w = t.waypoints[k];
        if (w.x == 0 && w.y == 0) continue;
        out += "waypoint " + std::to_string(k) + " " + std::to_string(w.x) + " " + std::to_string(w.y) + "\n";
    }
    out += "waypoints " + std::to_string(t.waypointCount) + "\n";
    return out;
}
