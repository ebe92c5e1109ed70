// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of the race in the window: a virtual machine of the original's time. A pass costs
// 1 ms of race time plus 6 ms for every car turn taken in it; the loop runs passes until race
// time catches up with real time, presents the screen and sleeps. A race in a window runs it
// after every pass; headless runs are unpaced.
#pragma once

constexpr int paceMsPerPass = 1;
constexpr int paceMsPerTurn = 6;

// The race starts: race time is set to real time.
void paceBegin();
// After every pass of the race loop, with the number of car turns taken in it.
void pacePass(int turns);
void resetPace();
