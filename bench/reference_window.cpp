// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for what showing the game's picture should cost: a plain program that changes a
// 16-colour 640 x 480 picture 40 times a second and shows it by converting it through the
// palette and scaling it by a whole multiple straight into the window's own surface (on X11,
// shared memory), with no renderer, no texture and no OpenGL. The window benchmark runs it
// beside the games.
//
//   reference_window [--size WxH] [--fullscreen] [--seconds S]
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int framesPerSecond = 40;

// The 16 colours of the EGA/VGA default palette.
constexpr std::array<std::uint32_t, 16> palette = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A changing picture, as cheaply as the game changes its own: the whole picture slides down
// by one row a frame and a new row of coloured cells comes in at the top.
void drawFrame(std::vector<std::uint8_t>& picture, int frame) {
    std::memmove(picture.data() + pictureWidth, picture.data(),
                 static_cast<std::size_t>(pictureWidth) * (pictureHeight - 1));
    for (int x = 0; x < pictureWidth; ++x)
        picture[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x / 40 + frame / 40) & 15);
}

// Converts and scales the picture into the surface at the largest whole multiple that fits,
// centred; returns the rectangle it covered. The bars are the caller's.
SDL_Rect showPicture(const std::vector<std::uint8_t>& picture, SDL_Surface* surface) {
    const int k = std::max(1, std::min(surface->w / pictureWidth, surface->h / pictureHeight));
    const int w = std::min(surface->w, pictureWidth * k);
    const int h = std::min(surface->h, pictureHeight * k);
    const SDL_Rect r{(surface->w - w) / 2, (surface->h - h) / 2, w, h};
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i)
        colours[static_cast<std::size_t>(i)] =
            SDL_MapRGB(surface->format, static_cast<Uint8>(palette[static_cast<std::size_t>(i)] >> 16),
                       static_cast<Uint8>(palette[static_cast<std::size_t>(i)] >> 8),
                       static_cast<Uint8>(palette[static_cast<std::size_t>(i)]));
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    for (int sy = 0; sy * k < h; ++sy) {
        const std::uint8_t* in = picture.data() + static_cast<std::size_t>(sy) * pictureWidth;
        auto* first = reinterpret_cast<std::uint32_t*>(
            base + static_cast<std::ptrdiff_t>(r.y + sy * k) * surface->pitch + static_cast<std::ptrdiff_t>(r.x) * 4);
        std::uint32_t* out = first;
        for (int x = 0; x < w / k; ++x) {
            const std::uint32_t c = colours[in[x] & 15];
            for (int i = 0; i < k; ++i) *out++ = c;
        }
        for (int i = 1; i < k && sy * k + i < h; ++i)
            std::memcpy(base + static_cast<std::ptrdiff_t>(r.y + sy * k + i) * surface->pitch +
                            static_cast<std::ptrdiff_t>(r.x) * 4,
                        first, static_cast<std::size_t>(w) * 4);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1920;
    int height = 1440;
    bool fullscreen = false;
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: reference_window [--size WxH] [--fullscreen] [--seconds S]\n");
            return 2;
        }
    }
    // The window's surface, as the games have on a machine without a graphics card.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "reference_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("reference_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!window) {
        std::fprintf(stderr, "reference_window: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(pictureWidth) * pictureHeight);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto period = std::chrono::microseconds(1'000'000 / framesPerSecond);
    Clock::time_point next = start;
    bool clearBars = true;
    bool quit = false;
    for (int frame = 0; !quit && std::chrono::duration<double>(Clock::now() - start).count() < seconds; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) clearBars = true;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) break;
        drawFrame(picture, frame);
        if (clearBars) SDL_FillRect(surface, nullptr, 0);
        const SDL_Rect shown = showPicture(picture, surface);
        // The whole window once after a change of size, then the picture only.
        if (clearBars)
            SDL_UpdateWindowSurface(window);
        else
            SDL_UpdateWindowSurfaceRects(window, &shown, 1);
        clearBars = false;
        next += period;
        const Clock::time_point now = Clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
