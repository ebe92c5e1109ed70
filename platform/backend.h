// SPDX-License-Identifier: GPL-3.0-or-later
// The backend: where the surface is shown, where the race's keys come from and how the race
// waits. Everything the game needs from a window, a browser page or a network peer goes
// through this one record, so the rest of the game never asks what it runs on.
//
// The default is the headless backend: nothing is shown, no key ever arrives, nothing waits.
// A program entry installs another one (the SDL window, the browser page) before the set-up;
// a layer such as network lockstep wraps the installed record and installs the wrapper.
//
// Contract:
// - setTitle may be called at any time. Every other member is called only while the
//   surface is open: after InitGraph has called open and before CloseGraph has called close.
// - open may end the program (fatalError exit code 4) when no window can be had; tryOpen
//   opens the same way but returns false instead (the headless one always does), for a
//   program that shows its console in the window only when there is one.
// - Keys reach the game only through keyboardPush and keyboardRequestQuit (platform/keyboard.h):
//   pumpEvents takes what happened and keeps the keys in the backend; deliverKey moves the
//   next key into the keyboard buffer when that is empty, so keys arrive one a pass as they
//   were typed; closing the window calls keyboardRequestQuit, which ends the race as Esc does.
// - waitEvents is the only place a read that must wait (the second half of an extended key)
//   blocks: it waits at most ms, pumps and delivers. It returns false when no key can ever
//   come (headless), and the waiting read then ends the race as Esc. A browser backend
//   yields to the page here (with Asyncify, emscripten_sleep).
// - A race's passes are the race's own, not a backend's: in a window the race pumps and
//   delivers before a pass reads its keys, and paces (platform/pace.h) after it.
// - sleepUntil is how the pace sleeps; a browser backend yields to the page instead.
// - Members left empty when a backend is installed take the headless ones.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

struct Backend {
    // The surface opened (InitGraph), closed (CloseGraph) or changed its size (SetGraphMode).
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*modeChanged)() = nullptr;
    // Shows the surface if it changed since the last present (screen.changed).
    void (*present)() = nullptr;
    void (*pumpEvents)() = nullptr;
    bool (*deliverKey)() = nullptr;
    bool (*waitEvents)(int ms) = nullptr;
    void (*sleepUntil)(std::chrono::steady_clock::time_point when) = nullptr;
    // The program's name, the window's title when nothing else is shown.
    void (*setTitle)(const std::string& programName) = nullptr;
    // The race's standing (laps of the racing cars), e.g. for the window title.
    void (*showStanding)(const std::string& text) = nullptr;
    // Frames a second the display shows: the pace presents at most that often.
    int (*refreshRate)() = nullptr;
    // Opens as open does; false, with nothing left open, when no window can be had.
    bool (*tryOpen)() = nullptr;
    // Shows a picture of width x height colours (reading order) in place of the surface, such as
    // the track before the start with 3, 2, 1 over it; nullptr shows the surface again. Only
    // the presenter draws it: never the surface, its screenshots or traces. Left empty (the
    // headless backend), nothing is shown and the race does not wait for it.
    void (*showPicture)(const std::uint8_t* pixels, int width, int height) = nullptr;
};

// The headless backend's members, for a backend that keeps some of them or wraps them.
extern const Backend headlessBackend;

// Installs a backend; the headless members fill what it leaves empty.
void installBackend(const Backend& backend);
// The backend in force (the headless one until another is installed).
const Backend& installedBackend();
// Back to the headless backend, with the surface closed.
void resetBackend();

// The game's calls into the backend; they keep the contract above (nothing but the title
// reaches a backend whose surface is not open).
void backendOpen();
// True when the surface is open (it was already, or tryOpen opened it).
bool backendTryOpen();
bool backendIsOpen();
void backendClose();
void backendModeChanged();
void backendPresent();
void backendPumpEvents();
bool backendDeliverKey();
bool backendWaitEvents(int ms);
void backendSleepUntil(std::chrono::steady_clock::time_point when);
void backendSetTitle(const std::string& programName);
void backendShowStanding(const std::string& text);
// Whether the installed backend shows the standing at all (the race builds its text only then).
bool backendShowsStanding();
int backendRefreshRate();
// Whether the installed backend shows pictures in place of the surface at all.
bool backendShowsPictures();
void backendShowPicture(const std::uint8_t* pixels, int width, int height);
