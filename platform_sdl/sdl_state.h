// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window backend's own state, shared by its window, input and screenshot parts. Only
// the files of platform_sdl/ include this header.
#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gamepad_keys.h"
#include "platform/picture_scaler.h"
#include "platform/typed_keys.h"

constexpr int padSlots = 4;

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    PadState state;
    PadTracker tracker;
};

struct SdlState {
    std::string programName = "duorace";
    std::string standing;  // the title when no message is shown; empty: the program name
    std::string message;
    std::uint32_t messageUntil = 0;
    SDL_Window* window = nullptr;
    // Without a graphics card the processor draws the picture straight into the window's own
    // surface (on X11, shared memory) and there is no renderer.
    bool drawsInSurface = false;
    PictureScaler scaler;
    SDL_Surface* lastSurface = nullptr;
    std::vector<RowSpan> written;
    std::vector<SDL_Rect> updated;
    // The laps drawn beside the picture in full screen (platform_sdl/standing_overlay.h).
    bool standingStripShown = true;  // Tab hides and shows the strip over the picture
    SDL_Rect overlayBox{0, 0, 0, 0};
    // With a graphics card, a renderer and its textures.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;  // the visible rows in RGBA, one texel a pixel
    int frameHeight = 0;
    SDL_Texture* upscaled = nullptr;  // the frame at whole multiples, scaled down smoothly
    int upscaledWidth = 0;
    int upscaledHeight = 0;
    bool upscaleFailed = false;
    bool mustPresent = false;
    bool fullscreen = false;
    bool exitHandlerSet = false;
    std::array<Pad, padSlots> pads{};
    TypedKeys typed;  // keys received, reaching the keyboard buffer one a pass
    // A picture shown in place of the surface (the race's start); empty: the surface.
    std::vector<std::uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int frameWidth = 0;
};

extern SdlState sdl;

// sdl_window.cpp
void sdlSetProgramName(const std::string& name);
// Opens the window, or ends the program with exit code 4 when no window can be had.
void sdlOpenWindow();
// The same, but false (and SDL closed again) when no window can be had.
bool sdlTryOpenWindow();
void sdlCloseWindow();
// The surface changed its height (mode 0): the window keeps its size, the picture its 4:3.
void sdlModeChanged();
// Presents the surface when it changed, or the window needs it (resized, exposed).
void sdlPresent();
void sdlShowStanding(const std::string& text);
// Shows the picture in place of the surface, or (nullptr) the surface again.
void sdlShowPicture(const std::uint8_t* pixels, int width, int height);
// The display's refresh rate in Hz, 60 when the display does not say.
int sdlRefreshRate();
void sdlToggleFullscreen();
// Tab in full screen: the laps' strip over the picture hidden or shown again.
void sdlToggleStandingStrip();
// A message in the title for two seconds ("screenshot saved to ...").
void sdlShowMessage(const std::string& text);
// Drops the textures after the renderer lost them; the next present makes new ones.
void sdlDestroyTextures();
// The title message runs out.
void sdlExpireMessage();

// sdl_input.cpp
void sdlPumpEvents();
// Waits at most ms for an event, pumps, and hands the waiting reader the next key.
bool sdlWaitEvents(int ms);
// Moves the next key received into the keyboard buffer when that is empty.
bool sdlDeliverKey();
void sdlClosePads();
void sdlForgetTypedKeys();

// sdl_screenshot.cpp
// F12: the 4:3 picture as a PNG beside the others of the day, said in the title.
void sdlTakeScreenshot();
