// SPDX-License-Identifier: GPL-3.0-or-later
// trackc: compiles a track source into a track file, or with --decompile turns a track file
// back into its source.
//   trackc NAME.track NAME.ort
//   trackc --decompile NAME.ort NAME.track
#include <cstdio>
#include <memory>
#include <string>

#include "core/track_files.h"
#include "tools/picture_text.h"
#include "tools/tool_help.h"
#include "tools/track_text.h"

namespace {

// Compiles a track source into the binary track file or turns such a file back into text, with a
// Track in memory as the middle step. Both directions read and check the whole input before they
// open the output, so bad input leaves an existing output file alone. Failures print one message
// and exit with 1, a wrong argument count with 2. Unlike a call that ends the program, this
// function just returns the code, so main must return it.
int fail(const std::string& message) {
    std::fprintf(stderr, "duorace-trackc: %s\n", message.c_str());
    return 1;
}

std::string stem(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. "tracks/oval.ort" gives
    // "oval", and "a.b.ort" gives "a.b".
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

constexpr const char* usage =
    "usage: duorace-trackc NAME.track NAME.ort\n"
    "       duorace-trackc --decompile NAME.ort NAME.track\n"
    "Compiles a track source (text) into the track file the game reads, or back.\n"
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
    if (decompile) {
        std::vector<std::uint8_t> bytes;
        if (!readBinaryFile(in, bytes)) return fail("cannot read " + in);
        // Shorter files are refused before decoding; longer ones are let through.
        if (bytes.size() < static_cast<std::size_t>(trackFileBytes))
            return fail(in + ": " + std::to_string(bytes.size()) + " bytes, a track file has " +
                        std::to_string(trackFileBytes));
        decodeTrack(bytes.data(), bytes.size(), *track);
        if (!writeTextFile(out, formatTrackText(*track, stem(in)))) return fail("cannot write " + out);
    } else {
        std::string text, error;
        if (!readTextFile(in, text)) return fail("cannot read " + in);
        if (!parseTrackText(text, *track, error)) return fail(in + ": " + error);
        // encodeTrack gets a bare pointer and no length, so the buffer must already have its full
        // size.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(trackFileBytes));
        encodeTrack(*track, bytes.data());
        if (!writeBinaryFile(out, bytes)) return fail("cannot write " + out);
    }
    return 0;
}
