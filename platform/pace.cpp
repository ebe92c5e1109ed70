// Placeholder pace until the window backend lands: headless runs need none.
#include "platform/pace.h"

void paceBegin() {}
void pacePass(int) {}
void resetPace() {}
