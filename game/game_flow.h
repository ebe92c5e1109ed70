// SPDX-License-Identifier: GPL-3.0-or-later
// The program from start to exit: the set-up (dialogue, graphics, pictures, tracks, placement,
// first drawing), the race and the results.
#pragma once
struct Edition;

void resetGameState();
// Rebuilds every program-wide record, the platform's included, for the edition given: what a
// fresh process starts with. Tests, fuzz targets and benchmarks call it before each run.
void resetProgram(const Edition& ed);
// The dialogue alone, on the console; its answers go to the program-wide record.
void askQuestions();
void setUpRace();
// closeGraph, then the four result lines.
void printResults();
