// SPDX-License-Identifier: GPL-3.0-or-later
// The one world instance.
#include "core/world.h"

World world;

void resetWorld() { world = World{}; }
