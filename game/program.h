// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry shared by duorace and solorace: flags, replay and recording, then the
// set-up, the race and the results.
#pragma once

struct Backend;
struct Edition;

// window is the backend installed unless the program runs headless.
int runProgram(const Edition& ed, int argc, char** argv, const Backend* window);
