// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's backend: the surface in the page's canvas, the page's keys and gamepads,
// F12 as a download, and the race's pace, yielding to the browser whenever the game waits.
// The web entries install it unless they run headless.
#pragma once
#include "platform/backend.h"

extern const Backend webBackend;
