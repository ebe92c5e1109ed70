// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window and its picture: the surface shown through one chain (8-bit surface -> RGBA
// through the palette -> streaming texture -> nearest-neighbour to a whole multiple -> smooth
// scale to the 4:3 picture), the title, full screen, and what the window tests look at.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/runtime_error.h"
#include "platform_sdl/sdl_state.h"
#include "platform_sdl/sdl_test_hooks.h"

SdlState sdl;

namespace {

// The picture is 4:3 whatever the mode: the 640 x 200 mode filled a monitor of its time too.
constexpr int aspectX = 4;
constexpr int aspectY = 3;
constexpr std::uint32_t titleMessageMs = 2000;

std::uint32_t argbOf(int colour) {
    const Rgb c = defaultPalette[static_cast<std::size_t>(colour & 15)];
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

const std::array<std::uint32_t, 16> paletteArgb = [] {
    std::array<std::uint32_t, 16> t{};
    for (int i = 0; i < 16; ++i) t[static_cast<std::size_t>(i)] = argbOf(i);
    return t;
}();

void applyTitle() {
    if (!sdl.window) return;
    const std::string& title = !sdl.message.empty()    ? sdl.message
                               : !sdl.standing.empty() ? sdl.standing
                                                       : sdl.programName;
    // X turns the UTF-8 title into its window properties in the current character locale, and
    // the game runs in the plain "C" one, in which the dash of the standing would fail.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetWindowTitle(sdl.window, title.c_str());
    std::setlocale(LC_CTYPE, saved.c_str());
}

bool makeFrameTexture() {
    sdlDestroyTextures();
    if (screen.width <= 0 || screen.height <= 0) return false;
    sdl.frame = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                  screen.height);
    if (!sdl.frame) return false;
    SDL_SetTextureScaleMode(sdl.frame, SDL_ScaleModeNearest);
    sdl.frameHeight = screen.height;
    return true;
}

// The intermediate target; when the renderer cannot have one, the frame goes to the window
// directly, nearest-neighbour (sharp, though rows may then differ by one in height).
void makeUpscaled(int width, int height) {
    if (sdl.upscaled && sdl.upscaledWidth == width && sdl.upscaledHeight == height) return;
    if (sdl.upscaled) SDL_DestroyTexture(sdl.upscaled);
    sdl.upscaled = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    sdl.upscaleFailed = sdl.upscaled == nullptr;
    sdl.upscaledWidth = sdl.upscaled ? width : 0;
    sdl.upscaledHeight = sdl.upscaled ? height : 0;
    if (sdl.upscaled) SDL_SetTextureScaleMode(sdl.upscaled, SDL_ScaleModeLinear);
}

void uploadVisibleRows() {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.frame, nullptr, &texels, &pitch) != 0) return;
    // Only the visible rows: the hidden strip of mode 0 is never shown.
    for (int y = 0; y < screen.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* in =
            screen.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width);
        for (int x = 0; x < screen.width; ++x) out[x] = paletteArgb[in[x] & 15];
    }
    SDL_UnlockTexture(sdl.frame);
}

// Draws the picture into the renderer's back buffer; false when there is nothing to show.
bool renderPicture() {
    if (!sdl.renderer || screen.pixels.empty() || screen.height <= 0) return false;
    if (!sdl.frame || sdl.frameHeight != screen.height) {
        if (!makeFrameTexture()) return false;
    }
    uploadVisibleRows();
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    const PictureLayout layout = pictureLayout(outW, outH, screen.width, screen.height);
    const SDL_Rect dst{layout.x, layout.y, layout.width, layout.height};
    const int upW = screen.width * layout.multipleX;
    const int upH = screen.height * layout.multipleY;
    const bool direct = (upW == layout.width && upH == layout.height);
    if (!direct) makeUpscaled(upW, upH);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (direct || sdl.upscaleFailed) {
        // A whole multiple already fills the picture: one nearest-neighbour step is exact.
        SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, &dst);
        return true;
    }
    SDL_SetRenderTarget(sdl.renderer, sdl.upscaled);
    SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, nullptr);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_RenderCopy(sdl.renderer, sdl.upscaled, nullptr, &dst);
    return true;
}

bool windowHidden() {
    const Uint32 flags = SDL_GetWindowFlags(sdl.window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void present() {
    if (!sdl.window) return;
    if (!screen.changed && !sdl.mustPresent) return;
    // A minimised window keeps its pending change until it is shown again.
    if (windowHidden()) return;
    if (renderPicture()) SDL_RenderPresent(sdl.renderer);
    screen.changed = false;
    sdl.mustPresent = false;
}

void closeEverything() {
    sdlClosePads();
    sdlDestroyTextures();
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    sdl.fullscreen = false;
    // The next window starts titled with the program's name.
    sdl.message.clear();
    sdl.standing.clear();
    sdlForgetTypedKeys();
    SDL_Quit();
}

[[noreturn]] void cannotOpen(const std::string& why = SDL_GetError()) {
    closeEverything();
    fatalError(4, "cannot open a window (" + why + "); run with --headless --replay FILE without a display");
}

// OpenGL drawn by the processor (llvmpipe on a machine without a graphics card) costs several
// times what SDL's own software renderer does for this small picture.
bool openGlOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::string(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int glRenderer = 0x1F01;
    const unsigned char* name = getString(glRenderer);
    if (!name) return false;
    const std::string n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("swrast") != std::string::npos;
}

// A machine without a render node (/dev/dri/renderD*) has no graphics card that OpenGL could
// use: it would only load the processor's OpenGL (tens of megabytes) to find that out.
bool hasRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

SDL_Renderer* makeRenderer() {
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !hasRenderNode()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Renderer* r = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
        if (r) return r;
    }
    SDL_Renderer* r = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(sdl.window, -1, 0);
    if (r && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && openGlOnTheProcessor(r)) {
        SDL_DestroyRenderer(r);
        // The window's own surface, without a hidden OpenGL renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
        if (!r) r = SDL_CreateRenderer(sdl.window, -1, 0);
    }
    return r;
}

// As large a whole multiple of 640 x 480 as the desktop holds with room for the title bar.
int initialScale() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int byWidth = usable.w / detectedWidth;
    const int byHeight = (usable.h - 40) / detectedHeight;
    return std::max(1, std::min(byWidth, byHeight));
}

}  // namespace

void sdlDestroyTextures() {
    if (sdl.upscaled) SDL_DestroyTexture(sdl.upscaled);
    if (sdl.frame) SDL_DestroyTexture(sdl.frame);
    sdl.upscaled = nullptr;
    sdl.frame = nullptr;
    sdl.frameHeight = 0;
    sdl.upscaledWidth = 0;
    sdl.upscaledHeight = 0;
    sdl.upscaleFailed = false;
}

void sdlToggleFullscreen() {
    sdl.fullscreen = !sdl.fullscreen;
    SDL_SetWindowFullscreen(sdl.window, sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(sdl.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    sdl.mustPresent = true;
}

void sdlShowMessage(const std::string& text) {
    sdl.message = sdl.programName + " \u2014 " + text;
    sdl.messageUntil = SDL_GetTicks() + titleMessageMs;
    applyTitle();
}

void sdlExpireMessage() {
    if (!sdl.message.empty() && static_cast<std::int32_t>(SDL_GetTicks() - sdl.messageUntil) >= 0) {
        sdl.message.clear();
        applyTitle();
    }
}

void sdlSetProgramName(const std::string& name) {
    sdl.programName = name;
    applyTitle();
}

void sdlOpenWindow() {
    if (sdl.window) return;
    if (!sdl.exitHandlerSet) {
        sdl.exitHandlerSet = true;
        // Every way out of the program (a run-time error too) closes the window and SDL.
        std::atexit([] {
            if (sdl.window) closeEverything();
        });
    }
    SDL_SetHint(SDL_HINT_APP_NAME, sdl.programName.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannotOpen();
    // Without a display SDL falls back to drivers whose windows nobody can see; they serve
    // only whoever names them (the tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        (!asked || std::string(asked).find(driver) == std::string::npos)) {
        cannotOpen("no display found; only SDL's invisible \"" + driver + "\" driver is available");
    }
    // Without pads the game plays on the keys.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const int scale = initialScale();
    sdl.window =
        SDL_CreateWindow(sdl.programName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, detectedWidth * scale,
                         detectedHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) cannotOpen();
    SDL_SetWindowMinimumSize(sdl.window, detectedWidth / 2, detectedHeight / 2);
    sdl.renderer = makeRenderer();
    if (!sdl.renderer) cannotOpen();
    SDL_StartTextInput();
    applyTitle();
    sdl.mustPresent = true;
    present();
}

void sdlCloseWindow() {
    if (!sdl.window && !sdl.renderer) return;
    closeEverything();
}

void sdlModeChanged() {
    if (!sdl.renderer) return;
    makeFrameTexture();
    sdl.mustPresent = true;
}

void sdlPresent() { present(); }

void sdlShowStanding(const std::string& text) {
    sdl.standing = text;
    applyTitle();
}

int sdlRefreshRate() {
    SDL_DisplayMode mode{};
    if (sdl.window && SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

PictureLayout pictureLayout(int outputWidth, int outputHeight, int surfaceWidth, int surfaceHeight) {
    PictureLayout l;
    if (outputWidth <= 0 || outputHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return l;
    l.width = std::min(outputWidth, outputHeight * aspectX / aspectY);
    l.height = std::min(outputHeight, (l.width * aspectY + aspectX / 2) / aspectX);
    l.x = (outputWidth - l.width) / 2;
    l.y = (outputHeight - l.height) / 2;
    l.multipleX = std::max(1, (l.width + surfaceWidth - 1) / surfaceWidth);
    l.multipleY = std::max(1, (l.height + surfaceHeight - 1) / surfaceHeight);
    return l;
}

bool sdlWindowOpen() { return sdl.window != nullptr; }
bool sdlFullscreen() { return sdl.fullscreen; }

std::string sdlWindowTitle() { return sdl.window ? SDL_GetWindowTitle(sdl.window) : ""; }

void sdlResizeWindow(int width, int height) {
    if (!sdl.window) return;
    SDL_SetWindowSize(sdl.window, width, height);
    sdl.mustPresent = true;
}

std::vector<std::uint32_t> sdlCaptureOutput(int& width, int& height) {
    width = 0;
    height = 0;
    if (!renderPicture()) return {};
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) return {};
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    SDL_RenderPresent(sdl.renderer);
    return pixels;
}
