// SPDX-License-Identifier: GPL-3.0-or-later
// The backend in force and the headless one, which shows nothing and never waits.
#include "platform/backend.h"

#include <thread>

namespace {

// Keeps one record of function pointers and an open flag, and passes the game's calls on to that
// record. While the flag is false, most calls do nothing or return a fixed answer; opening, the
// title and sleeping go through regardless. Installing a backend replaces the record but leaves
// the flag as it was.
void nothing() {}
bool noKey() { return false; }
bool noKeyCanCome(int) { return false; }
void sleepUntil(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }
void noText(const std::string&) {}
int sixtyHz() { return 60; }
bool noWindow() { return false; }

// Each member has its own function type, so the template makes both arguments agree on it.
template <typename F>
void fill(F& member, F headless) {
    if (!member) member = headless;
}

}  // namespace

const Backend headlessBackend = {
    .open = nothing,
    .close = nothing,
    .modeChanged = nothing,
    .present = nothing,
    .pumpEvents = nothing,
    .deliverKey = noKey,
    .waitEvents = noKeyCanCome,
    .sleepUntil = sleepUntil,
    .setTitle = noText,
    .showStanding = noText,
    .refreshRate = sixtyHz,
    .tryOpen = noWindow,
};

namespace {

struct BackendState {
    Backend backend = headlessBackend;
    bool open = false;
};

BackendState state;

}  // namespace

void installBackend(const Backend& backend) {
    // Works on a copy, so the caller's record keeps its empty members. showPicture is not filled:
    // its null is what backendShowsPictures tests.
    Backend b = backend;
    const Backend& h = headlessBackend;
    fill(b.open, h.open);
    fill(b.close, h.close);
    fill(b.modeChanged, h.modeChanged);
    fill(b.present, h.present);
    fill(b.pumpEvents, h.pumpEvents);
    fill(b.deliverKey, h.deliverKey);
    fill(b.waitEvents, h.waitEvents);
    fill(b.sleepUntil, h.sleepUntil);
    fill(b.setTitle, h.setTitle);
    fill(b.showStanding, h.showStanding);
    fill(b.refreshRate, h.refreshRate);
    fill(b.tryOpen, h.tryOpen);
    state.backend = b;
}

const Backend& installedBackend() { return state.backend; }

// Clears the flag without calling the backend's close.
void resetBackend() { state = BackendState{}; }

void backendOpen() {
    // Set before the call, so calls the backend makes back into these functions during open
    // already pass the guard.
    state.open = true;
    state.backend.open();
}

bool backendTryOpen() {
    // An open surface is not opened twice; a failed try leaves the flag false, so a later call
    // tries again.
    if (!state.open) state.open = state.backend.tryOpen();
    return state.open;
}

bool backendIsOpen() { return state.open; }

void backendClose() {
    // The flag drops after close returns, and a second call does nothing.
    if (state.open) state.backend.close();
    state.open = false;
}

void backendModeChanged() {
    if (state.open) state.backend.modeChanged();
}

void backendPresent() {
    if (state.open) state.backend.present();
}

void backendPumpEvents() {
    if (state.open) state.backend.pumpEvents();
}

bool backendDeliverKey() { return state.open && state.backend.deliverKey(); }

bool backendWaitEvents(int ms) { return state.open && state.backend.waitEvents(ms); }

void backendSleepUntil(std::chrono::steady_clock::time_point when) { state.backend.sleepUntil(when); }

void backendSetTitle(const std::string& programName) { state.backend.setTitle(programName); }

// An empty member was filled with the headless function, so comparing pointers tells whether the
// backend brought its own. A wrapper's own function counts as showing, even if it only forwards to
// the headless one.
bool backendShowsStanding() { return state.open && state.backend.showStanding != headlessBackend.showStanding; }

void backendShowStanding(const std::string& text) {
    if (state.open) state.backend.showStanding(text);
}

int backendRefreshRate() { return state.open ? state.backend.refreshRate() : 60; }

bool backendShowsPictures() { return state.open && state.backend.showPicture != nullptr; }

void backendShowPicture(const std::uint8_t* pixels, int width, int height) {
    if (backendShowsPictures()) state.backend.showPicture(pixels, width, height);
}
