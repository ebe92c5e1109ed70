// SPDX-License-Identifier: GPL-3.0-or-later
// Working directory and state for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/demo_file.h"
#include "core/edition.h"
#include "core/picture_names.h"
#include "core/track_files.h"
#include "game/game_flow.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"
#include "support/files.h"
#include "support/pictures.h"

// The name is relative, so the file lands in the current directory; targets call
// enterFuzzDirectory first. "wb" empties a file left by an earlier input.
void writeBytes(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) fuzzFault("cannot write into the fuzz directory");
    // A size of 0 skips fwrite and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, f) != size) fuzzFault("cannot write into the fuzz directory");
    std::fclose(f);
}

bool readDemoText(const std::string& text, Demo& demo, std::string& error) {
    enterFuzzDirectory();
    // Each call overwrites the same file, so fuzz_demo's second read sees only the rewritten demo.
    writeBytes("fuzz.demo", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return readDemoFile("fuzz.demo", demo, error);
}

void enterFuzzDirectory() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    // Made once per process and removed at its end.
    static const TempDir dir;
    writeFixtureTiles('s');
    writeFixtureCars();
    auto road = std::make_unique<Track>();
    *road = Track{};
    // encodeTrack fills a buffer of exactly trackFileBytes, so it must have its full size
    // beforehand.
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(*road, bytes.data());
    writeBytes("zakl.ort", bytes.data(), bytes.size());
}

void resetForFuzz(const Edition& ed) {
    // This drops any replay too, so replayAnswers and replayKeys must come after it, as in raceOn.
    resetProgram(ed);
    resetBackend();
}

void fuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    // abort need not flush streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}
