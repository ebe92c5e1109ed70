// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page as the game's window, on emscripten's html5.h: the surface drawn into the
// page's canvas, the page's key events and the Gamepad API into the keyboard buffer, F12 as
// a PNG download, and the race's pace. Every wait yields to the browser through Asyncify
// (emscripten_sleep), so the game's blocking loop runs unchanged while the page stays live.
#include "platform_web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/gamepad_keys.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "platform/typed_keys.h"

// The page's side (web/page.js): what the module was given as Module.page. The page turns the
// colour numbers into the canvas's pixels itself: a loop in JavaScript costs less there than
// one through Asyncify's instrumented code.
EM_JS(void, pageDraw, (const std::uint8_t* pixels, int width, int height), {
    if (Module.page) Module.page.draw(HEAPU8.subarray(pixels, pixels + width * height), width, height);
});
EM_JS(void, pagePalette, (const std::uint8_t* rgb), {
    if (Module.page) Module.page.palette(HEAPU8.slice(rgb, rgb + 48));
});
EM_JS(void, pageStanding, (const char* text), {
    if (Module.page) Module.page.standing(UTF8ToString(text));
});
EM_JS(void, pageTitle, (const char* text), {
    if (Module.page) Module.page.title(UTF8ToString(text));
});
EM_JS(void, pageOpen, (int isOpen), {
    if (Module.page) Module.page.open(!!isOpen);
});
EM_JS(void, pageFullscreen, (), {
    if (Module.page) Module.page.fullscreen();
});
EM_JS(void, pageDownload, (const char* name, const std::uint8_t* bytes, int size), {
    if (Module.page) Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

namespace {

constexpr int padSlots = 4;
// The longest the game may run without giving the browser its turn, should the pace not sleep
// (a machine too slow for the race): the page keeps drawing and taking keys.
constexpr double maxBusyMs = 50;

struct WebState {
    std::string programName = "duorace";
    bool open = false;
    bool mustPresent = false;
    // Keys wait here and reach the keyboard buffer one a pass, as the window's do; an extended
    // key's two codes stay together.
    TypedKeys typed;
    std::array<PadTracker, padSlots> pads{};
    bool gamepadsAvailable = true;
    double lastYield = 0;
    // A picture shown in place of the surface (the race's start); empty: the surface.
    std::vector<std::uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

WebState web;

void yieldFor(int ms) {
    emscripten_sleep(static_cast<unsigned>(std::max(0, ms)));
    web.lastYield = emscripten_get_now();
}

void takeScreenshot() {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = screenshotPixels(width, height);
    if (pixels.empty()) return;
    const std::string name = screenshotFileName(web.programName, static_cast<std::int64_t>(std::time(nullptr)));
    std::string png;
    if (!encodePng(width, height, pixels.data(), png)) return;
    pageDownload(name.c_str(), reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<int>(png.size()));
}

// The PC's extended keys by the browser's key names: they reach the game as 0 then the code.
// The keypad's keys without Num Lock come with these names too.
int extendedCode(const char* key) {
    static const struct {
        const char* name;
        int code;
    } keys[] = {{"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", scanLeft}, {"ArrowRight", scanRight},
                {"Home", 71},    {"End", 79},       {"PageUp", 73},          {"PageDown", 81},
                {"Insert", 82},  {"Delete", 83}};
    for (const auto& k : keys)
        if (std::strcmp(key, k.name) == 0) return k.code;
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int n = std::atoi(key + 1);
        if (n >= 1 && n <= 10) return 58 + n;
    }
    return -1;
}

// True when the key was the game's (the browser then does nothing with it).
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const char* key = e->key;
    if (std::strcmp(key, "F11") == 0) {
        if (!e->repeat) pageFullscreen();
        return EM_TRUE;
    }
    if (std::strcmp(key, "F12") == 0) {
        if (!e->repeat) takeScreenshot();
        return EM_TRUE;
    }
    // The browser's own shortcuts stay the browser's.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    if (std::strcmp(key, "Escape") == 0) {
        typeKey(web.typed, {keyEscape});
    } else if (std::strcmp(key, "Enter") == 0) {
        typeKey(web.typed, {keyEnter});
    } else if (std::strcmp(key, "Backspace") == 0) {
        typeKey(web.typed, {8});
    } else if (std::strcmp(key, "Tab") == 0) {
        if (e->shiftKey)
            typeKey(web.typed, {0, 15});
        else
            typeKey(web.typed, {9});
    } else if (const int ext = extendedCode(key); ext >= 0) {
        typeKey(web.typed, {0, static_cast<std::uint8_t>(ext)});
    } else if (key[0] >= 32 && key[0] <= 126 && key[1] == 0) {
        typeKey(web.typed, {static_cast<std::uint8_t>(key[0])});
    } else {
        return EM_FALSE;
    }
    return EM_TRUE;
}

// A pad whose release the page will not see (it lost the focus) must not steer on.
void releasePads() {
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < padSlots; ++i)
        padUpdate(web.pads[static_cast<std::size_t>(i)], i, PadState{},
                  static_cast<std::uint32_t>(emscripten_get_now()), codes);
    typeCodes(web.typed, codes);
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    releasePads();
    return EM_FALSE;
}

// The Gamepad API's standard mapping: buttons 14 and 15 the d-pad's left and right, 8 Back,
// 9 Start, axis 0 the left stick's x. Pad n is the browser's gamepad n.
void pollPads() {
    if (!web.gamepadsAvailable) return;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        web.gamepadsAvailable = false;
        return;
    }
    const int count = std::min(emscripten_get_num_gamepads(), padSlots);
    const auto now = static_cast<std::uint32_t>(emscripten_get_now());
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent g{};
        PadState state;
        if (emscripten_get_gamepad_status(i, &g) == EMSCRIPTEN_RESULT_SUCCESS && g.connected) {
            const auto button = [&](int b) { return b < g.numButtons && g.digitalButton[b]; };
            state.dpadLeft = button(14);
            state.dpadRight = button(15);
            state.back = button(8);
            state.start = button(9);
            if (g.numAxes > 0) state.stickX = static_cast<int>(std::lround(std::clamp(g.axis[0], -1.0, 1.0) * 32767));
        }
        padUpdate(web.pads[static_cast<std::size_t>(i)], i, state, now, codes);
    }
    typeCodes(web.typed, codes);
}

void webOpen() {
    if (web.open) return;
    web.open = true;
    forgetTypedKeys(web.typed);
    web.pads = {};
    web.lastYield = emscripten_get_now();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKeyDown);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    std::array<std::uint8_t, 48> rgb{};
    for (std::size_t i = 0; i < 16; ++i) {
        rgb[i * 3] = defaultPalette[i].r;
        rgb[i * 3 + 1] = defaultPalette[i].g;
        rgb[i * 3 + 2] = defaultPalette[i].b;
    }
    pagePalette(rgb.data());
    pageOpen(1);
    web.mustPresent = true;
}

// The page always has its canvas.
bool webTryOpen() {
    webOpen();
    return true;
}

void webClose() {
    if (!web.open) return;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    web.open = false;
    forgetTypedKeys(web.typed);
    web.picture.clear();
    pageOpen(0);
}

void webModeChanged() { web.mustPresent = true; }

void webPresent() {
    if (!screen.changed && !web.mustPresent) return;
    if (!web.picture.empty()) {
        pageDraw(web.picture.data(), web.pictureWidth, web.pictureHeight);
        screen.changed = false;
        web.mustPresent = false;
        return;
    }
    if (screen.pixels.empty() || screen.height <= 0) return;
    // Only the visible rows: the hidden strip of mode 0 is never shown.
    pageDraw(shownPixels(), screen.width, screen.height);
    screen.changed = false;
    web.mustPresent = false;
}

void webShowPicture(const std::uint8_t* pixels, int width, int height) {
    if (pixels && width > 0 && height > 0)
        web.picture.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    else
        web.picture.clear();
    web.pictureWidth = web.picture.empty() ? 0 : width;
    web.pictureHeight = web.picture.empty() ? 0 : height;
    web.mustPresent = true;
    webPresent();
}

// The key events came in while the game waited; the pads are read now. A race that runs
// behind its pace never sleeps: it gives the browser its turn here, at the start of a pass.
void webPumpEvents() {
    pollPads();
    if (emscripten_get_now() - web.lastYield > maxBusyMs) yieldFor(0);
}

bool webDeliverKey() { return deliverTypedKey(web.typed); }

bool webWaitEvents(int ms) {
    webPresent();
    yieldFor(ms);
    webPumpEvents();
    webDeliverKey();
    return true;
}

void webSleepUntil(std::chrono::steady_clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    yieldFor(static_cast<int>(left.count()));
}

void webSetTitle(const std::string& programName) {
    web.programName = programName;
    pageTitle(programName.c_str());
}

void webShowStanding(const std::string& text) { pageStanding(text.c_str()); }

// The browser does not tell; the pace presents at most this often and the page shows the
// canvas at the display's own rate.
int webRefreshRate() { return 60; }

}  // namespace

// The page's "End the race" button: the race ends as when the window is closed, a replay's too
// (a replay takes no typed keys, Esc neither).
extern "C" EMSCRIPTEN_KEEPALIVE void webEndRace() {
    if (!web.open) return;
    forgetTypedKeys(web.typed);
    keyboardRequestQuit();
}

const Backend webBackend = {
    .open = webOpen,
    .close = webClose,
    .modeChanged = webModeChanged,
    .present = webPresent,
    .pumpEvents = webPumpEvents,
    .deliverKey = webDeliverKey,
    .waitEvents = webWaitEvents,
    .sleepUntil = webSleepUntil,
    .setTitle = webSetTitle,
    .showStanding = webShowStanding,
    .refreshRate = webRefreshRate,
    .tryOpen = webTryOpen,
    .showPicture = webShowPicture,
};
