// SPDX-License-Identifier: GPL-3.0-or-later
// The start a player sees coming: before the first pass of a race in the window or the page,
// the whole track with the cars on their start cells, and 3, 2, 1 over it, a second each. The
// presenter shows it in place of the screen; the screen, its screenshots, the traces and the
// demos never hold any of it, and the race's passes begin only after it.
#pragma once
#include <cstdint>
#include <vector>

constexpr int raceStartSeconds = 3;
constexpr int raceStartWidth = 640;
constexpr int raceStartHeight = 480;

// The picture shown while `number` (3, 2 or 1) is up: the track's overview (overviewSide
// square) scaled into the middle of a 640 x 480 picture, each racing car's number at its cell,
// and the big number in both bars beside it.
std::vector<std::uint8_t> raceStartPicture(const std::vector<std::uint8_t>& overview, int number);

// Called by the program after the set-up, before runRace, for a race a player drives in the
// window (not a replay, not headless, not a network race): shows the start and waits for it
// while the window stays live. Keys typed meanwhile are dropped, but Esc ends the count at
// once and reaches the first pass, which ends the race as ever; closing the window does the
// same. A backend that shows no pictures (headless) shows nothing and never waits.
void showRaceStart();
