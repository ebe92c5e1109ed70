// SPDX-License-Identifier: GPL-3.0-or-later
// Working directory and state for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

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

void writeBytes(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) fuzzFault("cannot write into the fuzz directory");
    if (size > 0 && std::fwrite(data, 1, size, f) != size) fuzzFault("cannot write into the fuzz directory");
    std::fclose(f);
}

void enterFuzzDirectory() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "duorace-fuzz-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) fuzzFault("mkdtemp failed");
    const std::string dir = buf.data();
    std::filesystem::current_path(dir);
    static std::string removeAtExit = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(removeAtExit, ec);
    });

    for (int k = 0; k < 11; ++k) {
        std::vector<std::uint8_t> b(1600, static_cast<std::uint8_t>(k + 1));
        writeBytes(std::string("s") + tilePictures[k].name + ".ksp", b.data(), b.size());
    }
    for (int set = 0; set < 3; ++set)
        for (int h = 0; h <= 6; h += 2) {
            std::vector<std::uint8_t> b(900, static_cast<std::uint8_t>(12 + set));
            writeBytes(std::string(carPicturePrefixes[set]) + std::to_string(h) + ".ksp", b.data(), b.size());
        }
    auto road = std::make_unique<Track>();
    *road = Track{};
    std::vector<std::uint8_t> bytes(trackFileBytes);
    encodeTrack(*road, bytes.data());
    writeBytes("zakl.ort", bytes.data(), bytes.size());
}

void resetForFuzz(const Edition& ed) {
    resetProgram(ed);
    resetBackend();
}

void fuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
