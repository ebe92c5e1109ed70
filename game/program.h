// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry shared by duorace and solorace: flags, replay and recording, then the
// set-up, the race and the results.
#pragma once

struct Backend;
struct Edition;
struct GivenAnswers;
struct PassHooks;

// What a program's entry adds around the race (duorace's network play); every member may be
// empty. The entry takes its own flags out of argv before runProgram.
struct ProgramExtension {
    // More lines for --help, after the program's own flags.
    const char* usage = nullptr;
    // The race's keys come from elsewhere: --headless needs no --replay.
    bool keysFromElsewhere = false;
    // The hooks of the race's passes, given the race's own (game/race_loop.h) once the backend
    // is installed: those that every pass of every race of the run calls instead.
    PassHooks (*wrapPasses)(const PassHooks& race) = nullptr;
    // After the backend is installed, the demo loaded and the recording begun, before the
    // set-up, with the answers given by flags (which it may add to). replaying: a demo was given.
    void (*beforeSetUp)(bool replaying, GivenAnswers& given) = nullptr;
    // With the window's console, after the results and the outputs are written: true to race
    // again with the same answers (beforeSetUp is called again before the set-up), false to
    // end. Without it a race that has afterResults is raced once.
    bool (*raceAgain)() = nullptr;
    // After the results and the outputs are written: the program's exit code, 0 to keep the
    // run's own.
    int (*afterResults)() = nullptr;
};

// window is the backend installed unless the program runs headless.
int runProgram(const Edition& ed, int argc, char** argv, const Backend* window,
               const ProgramExtension* extension = nullptr);
