// SPDX-License-Identifier: GPL-3.0-or-later
// Tiled maps: reading and writing.
#include "tools/tiled_map.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "tools/xml_reader.h"

namespace {

// The tiles of duorace.tsx by their id in it: the legend's characters in its order.
constexpr char tileCharacters[] = ".gsmwjT~OPB";
// Eleven: sizeof also counts the terminating zero, hence the minus one. The reader uses it to
// bound tile ids.
constexpr int tileCount = sizeof tileCharacters - 1;
// Size of a cell in the maps written here. The map header in formatTiledMap repeats this 40 as
// text, so both must change together; the reader takes the tile size from the map it is given.
constexpr int tilePixels = 40;
// A global tile id keeps its flips and turns in its top four bits.
constexpr std::uint64_t tileIdBits = 0x0FFFFFFFu;

// Column first, then row, both counted from 1 like the grid.
std::string cellName(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Numbers of a map as 64 bits on every system: a tile id with its flip bits set is beyond what a
// long holds on Windows.
bool wholeNumber(const std::string& text, long long& value) {
    // stoll stops at the first character that is no digit and reports success, so the count of
    // characters used is what refuses "12px".
    std::size_t used = 0;
    try {
        value = std::stoll(text, &used, 10);
    } catch (...) {
        // Reached for text without a leading number, empty text included, and for numbers too
        // large for 64 bits.
        return false;
    }
    // On false, value may still have changed: "12px" leaves 12 in it.
    return used == text.size();
}

bool number(const std::string& text, double& value) {
    std::size_t used = 0;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        return false;
    }
    // stod also accepts "inf" and "nan"; neither could be turned into a cell, so only finite
    // numbers pass.
    return used == text.size() && std::isfinite(value);
}

// Looks at direct children only and returns the first of that name, or null. The pointer leads
// into the tree of e and lives no longer than it.
const XmlElement* child(const XmlElement& e, const char* name) {
    for (const XmlElement& c : e.children)
        if (c.name == name) return &c;
    return nullptr;
}

// A property's value: its value attribute, or its text for a string of several lines.
const std::string* property(const XmlElement& e, const std::string& name) {
    // Null means that the element has no property list or no property of that name; a property
    // present but empty gives a pointer to an empty string.
    const XmlElement* properties = child(e, "properties");
    if (!properties) return nullptr;
    for (const XmlElement& p : properties->children)
        if (p.name == "property" && p.attribute("name") && *p.attribute("name") == name)
            return p.attribute("value") ? p.attribute("value") : &p.text;
    return nullptr;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole. Both kinds of slash count, as a map may have been saved on Windows.
std::string fileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// For text placed between double quotes in an attribute. One pass over the input, so the ampersand
// of an entity just added is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Checks the map's shape first, then finds the tileset, reads the cells, the objects and last the
// map properties. Track and info are filled along the way, so after a false return they may be
// half done and only error is of use.
bool readTiledMap(const std::string& document, Track& track, TrackInfo& info, std::string& error) {
    // Zero marks a place as not given: cells count from 1, so 0,0 is never a real one.
    // formatTiledMap leaves out checkpoints and waypoints by the same rule.
    std::memset(&track, 0, sizeof track);
    info = {};
    XmlElement map;
    if (!parseXml(document, map, error)) return false;
    // Returns false so that a check can set the message and leave in a single return.
    auto fail = [&](const std::string& what) {
        error = what;
        return false;
    };
    if (map.name != "map") return fail("not a Tiled map: the document is a <" + map.name + ">");
    auto mapValue = [&](const char* key, long long& value) {
        const std::string* text = map.attribute(key);
        return text && wholeNumber(*text, value);
    };
    long long width = 0, height = 0, tileWidth = 0, tileHeight = 0, infinite = 0;
    if (const std::string* o = map.attribute("orientation"); o && *o != "orthogonal")
        return fail("the map is " + *o + "; a track is an orthogonal map");
    if (mapValue("infinite", infinite) && infinite != 0)
        return fail("the map is infinite; a track is a fixed map of 99 x 99 tiles");
    // A size that is missing shows as 0 in the message.
    if (!mapValue("width", width) || !mapValue("height", height) || width != gridSize || height != gridSize)
        return fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                    " tiles; a track is 99 x 99");
    // Object positions are in pixels and get divided by these sizes, so zero must not pass.
    if (!mapValue("tilewidth", tileWidth) || !mapValue("tileheight", tileHeight) || tileWidth < 1 || tileHeight < 1)
        return fail("the map has no tile size");

    // Stays -1 until the tileset is found; a valid firstgid is at least 1.
    long long firstId = -1;
    for (const XmlElement& e : map.children) {
        if (e.name != "tileset") continue;
        const std::string* source = e.attribute("source");
        const std::string* name = e.attribute("name");
        // A linked tileset is known by its file name in whatever directory, an embedded one by its
        // name attribute. Other tilesets may be present, but a cell that uses one of their tiles
        // is refused below.
        if ((source && fileName(*source) == "duorace.tsx") || (!source && name && *name == "duorace")) {
            const std::string* first = e.attribute("firstgid");
            if (!first || !wholeNumber(*first, firstId) || firstId < 1)
                return fail("the tileset duorace.tsx has no firstgid");
        }
    }
    if (firstId < 0) return fail("the map does not use the tileset duorace.tsx");

    const XmlElement* layer = nullptr;
    for (const XmlElement& e : map.children)
        if (e.name == "layer") {
            if (layer) return fail("the map has more than one tile layer; a track is one");
            layer = &e;
        }
    if (!layer) return fail("the map has no tile layer");
    const XmlElement* data = child(*layer, "data");
    const std::string* encoding = data ? data->attribute("encoding") : nullptr;
    if (!data || !encoding || *encoding != "csv" || data->attribute("compression"))
        return fail("the tile layer is not stored as CSV (in Tiled: Map > Map Properties > Tile Layer Format > CSV)");
    {
        std::string text = data->text;
        // With commas turned into blanks the stream splits the list at commas and line ends alike,
        // so only the order and number of ids matter, not how the rows are broken.
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream in(text);
        std::string word;
        // The list runs row by row, while the grid is indexed column first.
        for (int y = 1; y <= gridSize; ++y)
            for (int x = 1; x <= gridSize; ++x) {
                long long id = 0;
                if (!(in >> word)) return fail("the tile layer ends at cell " + cellName(x, y));
                if (!wholeNumber(word, id) || id < 0 || id > 0xFFFFFFFFll)
                    return fail("cell " + cellName(x, y) + ": \"" + word + "\" is not a tile id");
                // A flipped or turned tile counts as the plain one: 0x80000003 becomes 3, which
                // with a firstgid of 1 is index 2, the character 's'. The range check above has to
                // see the id before its top bits are gone.
                id = static_cast<long long>(static_cast<std::uint64_t>(id) & tileIdBits);
                // Tiled writes 0 for an empty cell; a track needs a tile in each.
                if (id == 0) return fail("cell " + cellName(x, y) + " has no tile");
                if (id < firstId || id >= firstId + tileCount)
                    return fail("cell " + cellName(x, y) + " has tile " + std::to_string(id) +
                                ", which is not one of duorace.tsx");
                track.grid[x][y] = static_cast<TileCode>(mapCode(tileCharacters[id - firstId]));
            }
        if (in >> word) return fail("the tile layer has more than 99 x 99 tiles");
    }

    // Numbers count from 1, so slot 0 stays unused. These flags find duplicates across all object
    // groups.
    bool startGiven[5] = {}, checkpointGiven[9] = {}, waypointGiven[51] = {};
    int highestWaypoint = 0;
    for (const XmlElement& group : map.children) {
        if (group.name != "objectgroup") continue;
        for (const XmlElement& o : group.children) {
            if (o.name != "object") continue;
            const std::string* kind = o.attribute("type") ? o.attribute("type") : o.attribute("class");
            // Objects of other kinds are passed over, so a map can carry notes of its own.
            if (!kind || (*kind != "start" && *kind != "checkpoint" && *kind != "waypoint")) continue;
            const std::string* id = o.attribute("id");
            const std::string what = "object " + (id ? *id : std::string("?")) + " (" + *kind + ")";
            auto intProperty = [&](const char* name, long long low, long long high, long long& value) {
                const std::string* text = property(o, name);
                if (!text) return fail(what + " has no property " + name);
                if (!wholeNumber(*text, value) || value < low || value > high)
                    return fail(what + ": " + name + " \"" + *text + "\" is not a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high));
                return true;
            };
            // Width and height are optional and stay 0 for a point object, whose centre is then
            // the point itself.
            double left = 0, top = 0, w = 0, h = 0;
            if (!o.attribute("x") || !o.attribute("y") || !number(*o.attribute("x"), left) ||
                !number(*o.attribute("y"), top))
                return fail(what + " has no place");
            if (o.attribute("width") && !number(*o.attribute("width"), w)) return fail(what + " has a bad width");
            if (o.attribute("height") && !number(*o.attribute("height"), h)) return fail(what + " has a bad height");
            // A tile object stands on its bottom left corner, any other on its top left.
            const double centreX = left + w / 2, centreY = o.attribute("gid") ? top - h / 2 : top + h / 2;
            // With tiles of 40 pixels, an object at x 2120 and 40 wide has its centre at 2140;
            // 2140 / 40 is 53.5, floor gives 53 and the column is 54. Floor matters left of the
            // map: -0.25 becomes column 0 and is refused, where cutting off the fraction would
            // give column 1.
            const double cellX = std::floor(centreX / static_cast<double>(tileWidth)) + 1,
                         cellY = std::floor(centreY / static_cast<double>(tileHeight)) + 1;
            // Tested while still a double, because converting a value beyond the range of int16_t
            // is undefined.
            if (cellX < 1 || cellX > gridSize || cellY < 1 || cellY > gridSize) return fail(what + " lies off the map");
            const auto x = static_cast<std::int16_t>(cellX), y = static_cast<std::int16_t>(cellY);
            long long k = 0, heading = 0;
            if (*kind == "start") {
                if (!intProperty("number", 1, 4, k) || !intProperty("heading", 0, 7, heading)) return false;
                if (startGiven[k]) return fail("start " + std::to_string(k) + " given twice");
                startGiven[k] = true;
                track.startCells[k] = {x, y, static_cast<std::int16_t>(heading)};
            } else if (*kind == "checkpoint") {
                if (!intProperty("number", 1, 8, k)) return false;
                if (checkpointGiven[k]) return fail("checkpoint " + std::to_string(k) + " given twice");
                checkpointGiven[k] = true;
                track.checkpoints[k] = {x, y};
            } else {
                if (!intProperty("number", 1, 50, k)) return false;
                if (waypointGiven[k]) return fail("waypoint " + std::to_string(k) + " given twice");
                waypointGiven[k] = true;
                track.waypoints[k] = {x, y};
                // The highest number, not how many there are: waypoints 1, 2 and 5 give 5, with 3
                // and 4 left at 0,0.
                highestWaypoint = std::max(highestWaypoint, static_cast<int>(k));
            }
        }
    }
    // Only the starts are required; checkpoints and waypoints may be absent.
    for (int k = 1; k <= 4; ++k)
        if (!startGiven[k]) return fail("start " + std::to_string(k) + " is missing (an object of type start)");
    track.waypointCount = static_cast<std::int16_t>(highestWaypoint);
    // The property, when present, overrides the count derived from the objects. Its only bound is
    // the range of the 16-bit field.
    if (const std::string* count = property(map, "waypoints")) {
        long long n = 0;
        if (!wholeNumber(*count, n) || n < -32768 || n > 32767)
            return fail("the map property waypoints \"" + *count + "\" is not a whole number");
        track.waypointCount = static_cast<std::int16_t>(n);
    }
    if (const std::string* s = property(map, "author")) info.author = *s;
    if (const std::string* s = property(map, "licence")) info.licence = *s;
    if (const std::string* s = property(map, "about")) info.about = *s;
    return true;
}

// The counterpart of readTiledMap. The one failure is a cell whose code has no tile; out is
// assigned at the very end, so it is untouched then.
bool formatTiledMap(const Track& t, const TrackInfo& info, const std::string& tilesetPath, std::string& out,
                    std::string& error) {
    std::string csv;
    for (int y = 1; y <= gridSize; ++y) {
        for (int x = 1; x <= gridSize; ++x) {
            const char* at = std::strchr(tileCharacters, mapCharacter(t.grid[x][y]));
            // strchr also matches the terminating zero of the string, so a zero character would
            // yield a pointer to it; the second test refuses that.
            if (!at || !*at) {
                error = "cell " + cellName(x, y) + " has code " + std::to_string(t.grid[x][y]) +
                        ", which has no tile in duorace.tsx";
                return false;
            }
            // Ids start at 1 because the header below gives the tileset firstgid 1: 'g' at index 1
            // becomes 2.
            csv += std::to_string(at - tileCharacters + 1);
            // Row ends need a comma too; only the last cell of the map goes without.
            if (x < gridSize || y < gridSize) csv += ',';
        }
        csv += '\n';
    }
    // One sequence for all three kinds, as ids must be unique in the map. After the loops it holds
    // the next free id, which the header states as nextobjectid.
    int nextObject = 1;
    std::string objects;
    // Each object is a square over its whole cell, so column 54 starts at 53 * 40 = 2120 and the
    // reader's centre rule leads back to 54. The reader takes the number from the property, not
    // from the name. more must hold complete property lines.
    auto object = [&](const char* kind, int k, int x, int y, const std::string& more) {
        objects += "  <object id=\"" + std::to_string(nextObject++) + "\" name=\"" + kind + " " + std::to_string(k) +
                   "\" type=\"" + kind + "\" x=\"" + std::to_string((x - 1) * tilePixels) + "\" y=\"" +
                   std::to_string((y - 1) * tilePixels) + "\" width=\"" + std::to_string(tilePixels) + "\" height=\"" +
                   std::to_string(tilePixels) + "\">\n   <properties>\n" + more +
                   "    <property name=\"number\" type=\"int\" value=\"" + std::to_string(k) +
                   "\"/>\n   </properties>\n  </object>\n";
    };
    for (int k = 1; k <= 4; ++k) {
        const Place& s = t.startCells[k];
        object("start", k, s.x, s.y,
               "    <property name=\"heading\" type=\"int\" value=\"" + std::to_string(s.heading) + "\"/>\n");
    }
    for (int k = 1; k <= 8; ++k)
        if (t.checkpoints[k].x != 0 || t.checkpoints[k].y != 0)
            object("checkpoint", k, t.checkpoints[k].x, t.checkpoints[k].y, "");
    // The test is on the cell, not on waypointCount, so waypoints beyond the count are written as
    // well.
    for (int k = 1; k <= 50; ++k)
        if (t.waypoints[k].x != 0 || t.waypoints[k].y != 0)
            object("waypoint", k, t.waypoints[k].x, t.waypoints[k].y, "");
    std::string properties = " <properties>\n";
    if (!info.about.empty()) properties += "  <property name=\"about\" value=\"" + escaped(info.about) + "\"/>\n";
    if (!info.author.empty()) properties += "  <property name=\"author\" value=\"" + escaped(info.author) + "\"/>\n";
    if (!info.licence.empty()) properties += "  <property name=\"licence\" value=\"" + escaped(info.licence) + "\"/>\n";
    // Written even when it equals the highest waypoint, so that a count that differs from it
    // survives being read back.
    properties += "  <property name=\"waypoints\" type=\"int\" value=\"" + std::to_string(t.waypointCount) + "\"/>\n";
    properties += " </properties>\n";
    // The 99s here repeat gridSize, and nextlayerid 3 follows the ids 1 and 2 of the tile layer
    // and the object group.
    out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
        "width=\"99\" height=\"99\" tilewidth=\"40\" tileheight=\"40\" infinite=\"0\" nextlayerid=\"3\" "
        "nextobjectid=\"" +
        std::to_string(nextObject) + "\">\n" + properties + " <tileset firstgid=\"1\" source=\"" +
        escaped(tilesetPath) +
        "\"/>\n"
        " <layer id=\"1\" name=\"track\" width=\"99\" height=\"99\">\n  <data encoding=\"csv\">\n" +
        csv + "</data>\n </layer>\n <objectgroup id=\"2\" name=\"places\">\n" + objects + " </objectgroup>\n</map>\n";
    return true;
}
