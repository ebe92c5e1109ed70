// SPDX-License-Identifier: GPL-3.0-or-later
// F12 in the window: the 4:3 picture as a PNG, where it went said in the title.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/game_folders.h"
#include "platform/output_file.h"
#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "platform_sdl/sdl_state.h"

void sdlTakeScreenshot() {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = screenshotPixels(width, height);
    if (pixels.empty()) return;
    const std::string base = screenshotFileName(sdl.programName, static_cast<std::int64_t>(std::time(nullptr)));
    // The player's pictures folder, never the folder the game was started in (for an
    // installed game, from its menu entry, a data folder); the home folder when the pictures
    // folder cannot be written, the current directory when there is no home at all.
    std::error_code ec;
    std::vector<std::filesystem::path> places;
    if (const std::filesystem::path pictures = picturesFolder(); !pictures.empty()) places.push_back(pictures);
    if (const char* home = std::getenv("HOME"); home && *home == '/' && (places.empty() || places[0] != home))
        places.emplace_back(home);
    if (places.empty()) places.push_back(std::filesystem::current_path(ec));
    std::string bytes;
    if (!encodePng(width, height, pixels.data(), bytes)) {
        sdlShowMessage("cannot make the screenshot");
        return;
    }
    const std::string stem = base.substr(0, base.size() - 4);
    std::string error;
    for (const std::filesystem::path& dir : places) {
        // A name nobody has taken, made with O_EXCL: two shots in one second keep both, and a
        // file or a link already of that name is never written through.
        std::string name;
        if (writeNewFile(dir.string(), stem, ".png", bytes, name, error)) {
            sdlShowMessage("screenshot saved to " + name);
            return;
        }
    }
    sdlShowMessage("cannot write the screenshot " + (places.front() / base).string() + ": " + error);
}
