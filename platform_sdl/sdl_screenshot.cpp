// SPDX-License-Identifier: GPL-3.0-or-later
// F12 in the window: the 4:3 picture as a PNG, where it went said in the title.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "platform_sdl/sdl_state.h"

void sdlTakeScreenshot() {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = screenshotPixels(width, height);
    if (pixels.empty()) return;
    const std::string base = screenshotFileName(sdl.programName, static_cast<std::int64_t>(std::time(nullptr)));
    // The current directory first; an installed game runs in its data folder, which a player
    // may not write to, so the home folder is the second place.
    std::error_code ec;
    std::vector<std::filesystem::path> places{std::filesystem::current_path(ec)};
    if (const char* home = std::getenv("HOME"); home && *home) places.emplace_back(home);
    for (const std::filesystem::path& dir : places) {
        // Two shots in one second keep both.
        std::filesystem::path name = dir / base;
        for (int n = 2; std::filesystem::exists(name, ec) && n < 100; ++n)
            name = dir / (base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png");
        if (writePng(name.string(), width, height, pixels.data())) {
            sdlShowMessage("screenshot saved to " + name.string());
            return;
        }
    }
    sdlShowMessage("cannot write the screenshot " + (places.front() / base).string());
}
