// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses between the window and the headless backend at run time.
#include "platform/video.h"

#include "platform/video_sdl.h"

namespace {
// Forwards each video call to the window backend only while the video is open and the window kind
// is selected; otherwise the calls do nothing or return a neutral answer, so callers need no
// checks of their own.
VideoKind currentKind = VideoKind::Headless;
bool opened = false;
}  // namespace

// Select the kind before videoOpen: videoClose goes by the kind set when it runs.
void videoSelect(VideoKind kind) { currentKind = kind; }
VideoKind videoKind() { return currentKind; }
void videoSetTitle(const std::string& programName) { sdlSetProgramName(programName); }

void videoShowStanding(const std::string& text) {
    if (opened && currentKind == VideoKind::Window) sdlShowStanding(text);
}

void videoOpen() {
    opened = true;
    if (currentKind == VideoKind::Window) sdlOpenWindow();
}

void videoClose() {
    if (opened && currentKind == VideoKind::Window) sdlCloseWindow();
    // Cleared last, since the test above needs it; a second close does nothing.
    opened = false;
}

void videoModeChanged() {
    if (opened && currentKind == VideoKind::Window) sdlModeChanged();
}

void videoPresent() {
    if (opened && currentKind == VideoKind::Window) sdlPresent();
}

void videoPumpEvents() {
    if (opened && currentKind == VideoKind::Window) sdlPumpEvents();
}

bool videoDeliverKey() { return opened && currentKind == VideoKind::Window && sdlDeliverKey(); }

void videoWaitEvents(int ms) {
    if (opened && currentKind == VideoKind::Window) sdlWaitEvents(ms);
}

int videoRefreshRate() {
    if (opened && currentKind == VideoKind::Window) return sdlRefreshRate();
    // Without an open window the caller still gets a usable, nonzero rate.
    return 60;
}
