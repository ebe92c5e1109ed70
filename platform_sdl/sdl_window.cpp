// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window and its picture, the title, full screen, and what the window tests look at.
// Without a graphics card the processor makes the picture in one pass straight in the window's
// own surface (PictureScaler); with one, a renderer takes the surface as a texture, scales it
// by whole multiples nearest-neighbour and then smoothly down to the 4:3 picture.
#include <SDL2/SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "platform/console_font.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/runtime_error.h"
#include "platform_sdl/sdl_state.h"
#include "platform_sdl/sdl_test_hooks.h"
#include "platform_sdl/standing_overlay.h"

SdlState sdl;

namespace {

constexpr std::uint32_t titleMessageMs = 2000;
// The largest window: a picture of 8K's height, so that a window dragged or asked larger
// keeps its memory (4 bytes a pixel) bounded. Full screen on a larger display is refused.
constexpr int largestWidth = 7680;
constexpr int largestHeight = 4320;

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

// What the window shows: the surface's visible rows, or a picture shown in its place.
struct Shown {
    const std::uint8_t* pixels;
    int width;
    int height;
};

Shown shown() {
    if (!sdl.picture.empty()) return {sdl.picture.data(), sdl.pictureWidth, sdl.pictureHeight};
    // The surface with what is drawn over it for the eyes alone (a ghost car).
    return {screen.pixels.empty() ? nullptr : shownPixels(), screen.width, screen.height};
}

bool makeFrameTexture() {
    sdlDestroyTextures();
    const Shown s = shown();
    if (s.width <= 0 || s.height <= 0) return false;
    sdl.frame =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    if (!sdl.frame) return false;
    SDL_SetTextureScaleMode(sdl.frame, SDL_ScaleModeNearest);
    sdl.frameWidth = s.width;
    sdl.frameHeight = s.height;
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
    const Shown s = shown();
    for (int y = 0; y < s.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* in = s.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
        for (int x = 0; x < s.width; ++x) out[x] = paletteArgb[in[x] & 15];
    }
    SDL_UnlockTexture(sdl.frame);
}

// Draws the picture into the renderer's back buffer; false when there is nothing to show.
void renderOverlay(int outW, int outH, const PictureLayout& picture);

bool renderPicture() {
    const Shown s = shown();
    if (!sdl.renderer || !s.pixels || s.height <= 0) return false;
    if (!sdl.frame || sdl.frameHeight != s.height || sdl.frameWidth != s.width) {
        if (!makeFrameTexture()) return false;
    }
    uploadVisibleRows();
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &outW, &outH);
    const PictureLayout layout = pictureLayout(outW, outH, s.width, s.height);
    const SDL_Rect dst{layout.x, layout.y, layout.width, layout.height};
    const int upW = s.width * layout.multipleX;
    const int upH = s.height * layout.multipleY;
    const bool direct = (upW == layout.width && upH == layout.height);
    if (!direct) makeUpscaled(upW, upH);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (direct || sdl.upscaleFailed) {
        // A whole multiple already fills the picture: one nearest-neighbour step is exact.
        SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, &dst);
        renderOverlay(outW, outH, layout);
        return true;
    }
    SDL_SetRenderTarget(sdl.renderer, sdl.upscaled);
    SDL_RenderCopy(sdl.renderer, sdl.frame, nullptr, nullptr);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_RenderCopy(sdl.renderer, sdl.upscaled, nullptr, &dst);
    renderOverlay(outW, outH, layout);
    return true;
}

bool windowHidden() {
    const Uint32 flags = SDL_GetWindowFlags(sdl.window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// The window's surface when the processor can draw in it: 32-bit pixels of 8-bit channels.
SDL_Surface* usableSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(sdl.window);
    if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rloss != 0 || s->format->Gloss != 0 ||
        s->format->Bloss != 0)
        return nullptr;
    return s;
}

// The laps in full screen, where the title cannot be seen, during the race only.
StandingOverlay currentOverlay(int outW, int outH, const PictureLayout& picture) {
    if (!sdl.fullscreen || !screen.graphicsOn || sdl.standing.empty() || !sdl.picture.empty()) return {};
    return standingOverlay(outW, outH, picture, sdl.standing, sdl.standingStripShown);
}

// What is shown over the output beside the picture: drawn after the picture, into the same
// pixels; its box goes to the screen with the picture's rows.
void drawOverlay(const OutputPixels& out, const PictureLayout& picture, const std::array<std::uint32_t, 16>& colours,
                 std::vector<RowSpan>& written) {
    const StandingOverlay o = currentOverlay(out.width, out.height, picture);
    drawStandingOverlay(o, out, colours[7], colours[0], written);
    sdl.overlayBox = o.lines.empty() ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{o.boxX, o.boxY, o.boxWidth, o.boxHeight};
}

// The same over a renderer's picture.
void renderOverlay(int outW, int outH, const PictureLayout& picture) {
    const StandingOverlay o = currentOverlay(outW, outH, picture);
    if (o.lines.empty()) return;
    const Rgb fg = defaultPalette[7];
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    const SDL_Rect box{o.boxX, o.boxY, o.boxWidth, o.boxHeight};
    SDL_RenderFillRect(sdl.renderer, &box);
    SDL_SetRenderDrawColor(sdl.renderer, fg.r, fg.g, fg.b, 255);
    std::vector<SDL_Rect> dots;
    for (std::size_t line = 0; line < o.lines.size(); ++line)
        for (std::size_t i = 0; i < o.lines[line].size(); ++i) {
            const Glyph& g = consoleFont[static_cast<unsigned char>(o.lines[line][i])];
            for (int gy = 0; gy < glyphHeight; ++gy)
                for (int gx = 0; gx < glyphWidth; ++gx)
                    if ((g[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0)
                        dots.push_back({o.x + (static_cast<int>(i) * glyphWidth + gx) * o.scale,
                                        o.y + (static_cast<int>(line) * glyphHeight + gy) * o.scale, o.scale, o.scale});
        }
    SDL_RenderFillRects(sdl.renderer, dots.data(), static_cast<int>(dots.size()));
}

// Draws the picture in the window's surface: every row after the output was lost or changed
// size, otherwise only the rows whose surface rows changed. False when there is nothing to show.
bool drawInSurface(bool everything) {
    sdl.written.clear();
    const Shown shownNow = shown();
    if (!shownNow.pixels || shownNow.height <= 0) return false;
    SDL_Surface* s = usableSurface();
    if (!s) return false;
    if (s != sdl.lastSurface) everything = true;
    sdl.lastSurface = s;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb c = defaultPalette[i];
        colours[i] = SDL_MapRGB(s->format, c.r, c.g, c.b);
    }
    const OutputPixels out{static_cast<std::uint32_t*>(s->pixels), static_cast<std::size_t>(s->pitch) / 4, s->w, s->h};
    sdl.scaler.draw(shownNow.pixels, shownNow.width, shownNow.height, out, colours, everything, sdl.written);
    drawOverlay(out, sdl.scaler.layout(), colours, sdl.written);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return true;
}

// Sends the rows just drawn to the screen: the picture's columns of them, or the whole width
// where the whole output was drawn.
void updateSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(sdl.window);
    if (!s || sdl.written.empty()) return;
    const PictureLayout& l = sdl.scaler.layout();
    sdl.updated.clear();
    for (const RowSpan& r : sdl.written) {
        const bool whole = r.first == 0 && r.last == s->h - 1;
        sdl.updated.push_back(whole ? SDL_Rect{0, 0, s->w, s->h}
                                    : SDL_Rect{l.x, r.first, l.width, r.last - r.first + 1});
    }
    if (sdl.overlayBox.w > 0) sdl.updated.push_back(sdl.overlayBox);
    SDL_UpdateWindowSurfaceRects(sdl.window, sdl.updated.data(), static_cast<int>(sdl.updated.size()));
}

void present() {
    if (!sdl.window) return;
    if (!screen.changed && !sdl.mustPresent) return;
    // A minimised window keeps its pending change until it is shown again.
    if (windowHidden()) return;
    if (sdl.drawsInSurface) {
        // A window shown again, resized or uncovered gets the whole picture.
        if (drawInSurface(sdl.mustPresent)) updateSurface();
    } else if (renderPicture()) {
        SDL_RenderPresent(sdl.renderer);
    }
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
    sdl.drawsInSurface = false;
    sdl.lastSurface = nullptr;
    sdl.scaler.forget();
    sdl.fullscreen = false;
    // The next window starts titled with the program's name.
    sdl.message.clear();
    sdl.standing.clear();
    sdl.picture.clear();
    sdlForgetTypedKeys();
    SDL_Quit();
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

// The renderer of a graphics card; none when the processor would draw the picture anyway (no
// render node, OpenGL on the processor, or SDL's software renderer asked for by name): then the
// picture goes straight into the window's own surface, without a renderer's extra copies.
SDL_Renderer* cardRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked ? std::string(asked) == "software" : !hasRenderNode()) return nullptr;
    SDL_Renderer* r = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(sdl.window, -1, 0);
    SDL_RendererInfo info{};
    const bool software = r && SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
    if (r && (software || (!asked && openGlOnTheProcessor(r)))) {
        SDL_DestroyRenderer(r);
        return nullptr;
    }
    return r;
}

// Where the picture will be drawn: the card's renderer, the window's surface, or (a surface
// of an unusual format) SDL's software renderer. False when there is none.
bool chooseDrawing() {
    sdl.renderer = cardRenderer();
    if (sdl.renderer) return true;
    // The window's own surface, without a hidden OpenGL renderer behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (usableSurface()) {
        sdl.drawsInSurface = true;
        return true;
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    return sdl.renderer != nullptr;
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
    sdl.frameWidth = 0;
    sdl.frameHeight = 0;
    sdl.upscaledWidth = 0;
    sdl.upscaledHeight = 0;
    sdl.upscaleFailed = false;
}

void sdlToggleFullscreen() {
    SDL_Rect display{0, 0, 0, 0};
    if (!sdl.fullscreen && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl.window)), &display) == 0 &&
        (display.w > largestWidth || display.h > largestHeight)) {
        sdlShowMessage("full screen only up to " + std::to_string(largestWidth) + " x " +
                       std::to_string(largestHeight));
        return;
    }
    sdl.fullscreen = !sdl.fullscreen;
    SDL_SetWindowFullscreen(sdl.window, sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(sdl.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    sdl.mustPresent = true;
}

void sdlToggleStandingStrip() {
    sdl.standingStripShown = !sdl.standingStripShown;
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

namespace {

// A lost X connection (the server ended, the session closed) is an I/O error of Xlib, whose
// default ends the program at once with exit code 1 and the race lost. The game's own handler
// ends the race as Esc does, with results and outputs, and its own exit code. Xlib is SDL's,
// loaded by SDL already; it is asked for by name so the game does not link it.
#ifndef _WIN32
int onXConnectionLost(void*) { displayLost(); }
#endif

void watchTheXConnection() {
#ifndef _WIN32
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) set(onXConnectionLost);
    ::dlclose(xlib);
#endif
}

// Empty when the window is open; otherwise why it could not be, with SDL closed again.
std::string openWindow() {
    if (sdl.window) return "";
    if (!sdl.exitHandlerSet) {
        sdl.exitHandlerSet = true;
        // Every way out of the program (a run-time error too) closes the window and SDL.
        std::atexit([] {
            if (sdl.window) closeEverything();
        });
    }
    const auto fail = [](std::string why) {
        closeEverything();
        return why;
    };
    SDL_SetHint(SDL_HINT_APP_NAME, sdl.programName.c_str());
    // SIGINT and SIGTERM are the game's own: they end the race as Esc does (platform/terminal.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    // Without a display SDL falls back to drivers whose windows nobody can see; they serve
    // only whoever names them (the tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        (!asked || std::string(asked).find(driver) == std::string::npos)) {
        return fail("no display found; only SDL's invisible \"" + driver + "\" driver is available");
    }
    if (driver == "x11") watchTheXConnection();
    // Without pads the game plays on the keys.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const int scale = initialScale();
    sdl.window =
        SDL_CreateWindow(sdl.programName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, detectedWidth * scale,
                         detectedHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) return fail(SDL_GetError());
    SDL_SetWindowMinimumSize(sdl.window, detectedWidth / 2, detectedHeight / 2);
    SDL_SetWindowMaximumSize(sdl.window, largestWidth, largestHeight);
    if (!chooseDrawing()) return fail(SDL_GetError());
    SDL_StartTextInput();
    applyTitle();
    sdl.mustPresent = true;
    present();
    return "";
}

}  // namespace

void sdlOpenWindow() {
    const std::string why = openWindow();
    if (!why.empty())
        fatalError(4, "cannot open a window (" + why + "); run with --headless --replay FILE without a display");
}

bool sdlTryOpenWindow() { return openWindow().empty(); }

void sdlCloseWindow() {
    if (!sdl.window && !sdl.renderer) return;
    closeEverything();
}

void sdlModeChanged() {
    if (!sdl.window) return;
    if (sdl.renderer) makeFrameTexture();
    sdl.mustPresent = true;
}

void sdlPresent() { present(); }

void sdlShowPicture(const std::uint8_t* pixels, int width, int height) {
    if (pixels && width > 0 && height > 0)
        sdl.picture.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    else
        sdl.picture.clear();
    sdl.pictureWidth = sdl.picture.empty() ? 0 : width;
    sdl.pictureHeight = sdl.picture.empty() ? 0 : height;
    // The whole window gets the new picture (or the surface back) at once.
    sdl.mustPresent = true;
    present();
}

void sdlShowStanding(const std::string& text) {
    // In full screen the laps are drawn beside the picture: the next present draws them anew.
    if (sdl.fullscreen && text != sdl.standing) sdl.mustPresent = true;
    sdl.standing = text;
    applyTitle();
}

int sdlRefreshRate() {
    SDL_DisplayMode mode{};
    if (sdl.window && SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool sdlWindowOpen() { return sdl.window != nullptr; }
bool sdlFullscreen() { return sdl.fullscreen; }

std::string sdlWindowTitle() { return sdl.window ? SDL_GetWindowTitle(sdl.window) : ""; }

void sdlResizeWindow(int width, int height) {
    if (!sdl.window) return;
    SDL_SetWindowSize(sdl.window, width, height);
    sdl.mustPresent = true;
}

void sdlWindowSize(int& width, int& height) {
    width = 0;
    height = 0;
    if (sdl.window) SDL_GetWindowSize(sdl.window, &width, &height);
}

bool sdlDrawsInWindowSurface() { return sdl.drawsInSurface; }

std::vector<std::uint32_t> sdlCaptureOutput(int& width, int& height) {
    width = 0;
    height = 0;
    if (sdl.drawsInSurface) {
        if (!drawInSurface(true)) return {};
        SDL_Surface* s = SDL_GetWindowSurface(sdl.window);
        width = s->w;
        height = s->h;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < width; ++x) {
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(row[x], s->format, &r, &g, &b);
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
            }
        }
        updateSurface();
        return pixels;
    }
    if (!renderPicture()) return {};
    SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) return {};
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    SDL_RenderPresent(sdl.renderer);
    return pixels;
}
