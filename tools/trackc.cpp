// SPDX-License-Identifier: GPL-3.0-or-later
// trackc: compiles a track source or a Tiled map into a track file, turns a track file back
// into its source or map, and converts between source and map.
//   trackc NAME.track|NAME.tmx NAME.ort|NAME.track|NAME.tmx
//   trackc --decompile NAME.ort NAME.track|NAME.tmx
#include <cstdio>
#include <memory>
#include <string>

#include "core/track_files.h"
#include "tools/picture_text.h"
#include "tools/tiled_map.h"
#include "tools/tool_help.h"
#include "tools/track_text.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "duorace-trackc: %s\n", message.c_str());
    return 1;
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the name.
// Only the last ending goes: "maps/a.b.track" gives "a.b".
std::string stem(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool endsWith(const std::string& path, const char* ending) {
    const std::string e = ending;
    return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

constexpr const char* usage =
    "usage: duorace-trackc NAME.track|NAME.tmx NAME.ort|NAME.track|NAME.tmx\n"
    "       duorace-trackc --decompile NAME.ort NAME.track|NAME.tmx\n"
    "Compiles a track source (text) or a Tiled map (.tmx) into the track file the game\n"
    "reads, or back; the ending of each name says which it is. A map written here uses the\n"
    "tileset duorace.tsx beside it (data/tiled/ in the sources).\n"
    "Put your tracks in ~/.local/share/duorace to race them by name from any folder.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    const bool decompile = argc == 4 && std::string(argv[1]) == "--decompile";
    if (argc != 3 && !decompile) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string in = argv[decompile ? 2 : 1], out = argv[decompile ? 3 : 2];
    auto track = std::make_unique<Track>();
    TrackInfo info;
    if (decompile) {
        std::vector<std::uint8_t> bytes;
        if (!readBinaryFile(in, bytes)) return fail("cannot read " + in);
        // Only a short file is refused; a longer one is passed on with its full size.
        if (bytes.size() < static_cast<std::size_t>(trackFileBytes))
            return fail(in + ": " + std::to_string(bytes.size()) + " bytes, a track file has " +
                        std::to_string(trackFileBytes));
        decodeTrack(bytes.data(), bytes.size(), *track);
    } else {
        std::string text, error;
        if (!readTextFile(in, text)) return fail("cannot read " + in);
        // Any input not ending in .tmx is parsed as source text, whatever its name.
        const bool read =
            endsWith(in, ".tmx") ? readTiledMap(text, *track, info, error) : parseTrackText(text, *track, error, &info);
        if (!read) return fail(in + ": " + error);
    }
    if (endsWith(out, ".tmx")) {
        std::string map, error;
        if (!formatTiledMap(*track, info, "duorace.tsx", map, error)) return fail(in + ": " + error);
        if (!writeTextFile(out, map)) return fail("cannot write " + out);
    } else if (decompile || endsWith(out, ".track")) {
        if (!writeTextFile(out, formatTrackText(*track, stem(decompile ? in : out), info)))
            return fail("cannot write " + out);
    } else {
        // Any other ending means a track file. encodeTrack gets only a pointer, so the buffer must
        // have its full size beforehand.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(trackFileBytes));
        encodeTrack(*track, bytes.data());
        if (!writeBinaryFile(out, bytes)) return fail("cannot write " + out);
    }
    return 0;
}
