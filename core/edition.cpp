// SPDX-License-Identifier: GPL-3.0-or-later
// The edition in force, chosen by the program's entry point.
#include "core/edition.h"

const Edition* edition = nullptr;

const View* viewOfCar(int k) {
    for (int v = 0; v < edition->viewCount; ++v)
        if (edition->views[v].viewCar == k) return &edition->views[v];
    return nullptr;
}
