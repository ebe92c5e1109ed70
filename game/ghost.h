// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost: the car of another race (a record's, the race just run, any demo) driving along
// where it drove, pass by pass. Its cells are worked out before the race by replaying that
// race's demo headless in a child run and reading the trace, so the race itself never meets
// it: it takes no turn, blocks no cell and changes no key, delay or trace line. It is drawn
// over the surface for the eyes alone (platform/graphics.h), as a ring of black and white
// dots that no car picture and no tile of any weather has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GhostCell {
    std::int16_t x, y;
};

struct Ghost {
    std::vector<GhostCell> cells;  // where its car is after each pass, from pass 1
    int car;                       // the car of the other race that it is
    std::int64_t pass;             // the pass of this race shown
    bool forEveryRace;             // --ghost: it drives in every race of the program
};

extern Ghost ghost;

void resetGhost();
// Car k's cells of each line of a trace, in order.
std::vector<GhostCell> ghostCellsOfTrace(const std::string& trace, int car);
// Replays the demo in a child run for its trace and makes car k of it the ghost of the next
// race; false with why when the demo does not replay.
bool loadGhost(const std::string& demoText, int car, std::string& why);
// Whether a ghost drives in this race.
bool ghostDrives();
// The ghost's cell in pass p of this race: where it was after that pass of its own race, its
// last cell once its race had ended, and its first before pass 1.
GhostCell ghostCellAt(std::int64_t pass);
// The race loop calls it after every pass: the ghost moves on to that pass.
void ghostPass(std::int64_t pass);
// The set-up calls it after the first drawing: the ghost is shown from then on (until the
// program's records are reset for the next run).
void showGhost();
