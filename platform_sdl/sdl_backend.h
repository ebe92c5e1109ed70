// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL2 window backend: the surface in a resizable 4:3 window, keys and gamepads into the
// keyboard buffer, F12 screenshots, and the race's pace. The programs install it unless they
// run headless.
#pragma once
#include "platform/backend.h"

extern const Backend sdlBackend;
