// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window backend's record.
#include "platform_sdl/sdl_backend.h"

#include "platform_sdl/sdl_state.h"

// Fills the platform's table of window calls with the SDL functions, so callers reach SDL through
// it; sleepUntil is null because this backend supplies no sleep of its own.
const Backend sdlBackend = {
    .open = sdlOpenWindow,
    .close = sdlCloseWindow,
    .modeChanged = sdlModeChanged,
    .present = sdlPresent,
    .pumpEvents = sdlPumpEvents,
    .deliverKey = sdlDeliverKey,
    .waitEvents = sdlWaitEvents,
    .sleepUntil = nullptr,
    .setTitle = sdlSetProgramName,
    .showStanding = sdlShowStanding,
    .refreshRate = sdlRefreshRate,
    .tryOpen = sdlTryOpenWindow,
    .showPicture = sdlShowPicture,
};
