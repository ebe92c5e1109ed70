// The one world instance.
#include "core/world.h"

World world;

void resetWorld() { world = World{}; }
