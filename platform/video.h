// SPDX-License-Identifier: GPL-3.0-or-later
// Where the surface is shown: an SDL2 window, or nothing at all when the program runs headless.
// The graphics calls and the race loop's pace call these; only the window backend touches SDL.
#pragma once
#include <string>

enum class VideoKind { Headless, Window };

void videoSelect(VideoKind kind);
VideoKind videoKind();
void videoSetTitle(const std::string& programName);

// The race's standing (laps of the racing cars), shown in the window title.
void videoShowStanding(const std::string& text);

// Called by initGraph, closeGraph and setGraphMode.
void videoOpen();
void videoClose();
void videoModeChanged();

// Presents the surface if it changed since the last present (window only).
void videoPresent();
// Takes the window's pending events: keys queue up for the keyboard buffer, closing the
// window asks the race to end as Esc does (at once).
void videoPumpEvents();
// Called by the pace after every pass: when the keyboard buffer is empty, the next key the
// window received goes into it, so keys come one a pass as they were pressed. False when
// no key moved.
bool videoDeliverKey();
// Waits at most ms milliseconds for a window event, then pumps (window only).
void videoWaitEvents(int ms);
// How many frames a second the display shows: the pace presents at most that often.
int videoRefreshRate();
