// SPDX-License-Identifier: GPL-3.0-or-later
// The F12 picture's pixels and file name, the same for every backend.
#include "platform/screenshot.h"

#include <algorithm>
#include <ctime>

#include "platform/graphics.h"

namespace {

// The picture is 4:3 whatever the mode: the 640 x 200 mode filled a monitor of its time too.
constexpr int aspectX = 4;
constexpr int aspectY = 3;

}  // namespace

std::vector<std::uint8_t> screenshotPixels(int& width, int& height) {
    width = screen.width;
    height = screen.width * aspectY / aspectX;
    if (screen.pixels.empty() || screen.height <= 0 || width <= 0) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::uint8_t* shown = shownPixels();
    for (int y = 0; y < height; ++y) {
        const int from = y * screen.height / height;
        std::copy_n(shown + static_cast<std::ptrdiff_t>(from) * width, width,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return out;
}

std::string screenshotFileName(const std::string& program, std::int64_t unixTime) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return program + "-" + stamp + ".png";
}
