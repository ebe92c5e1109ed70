// Placeholder until the window backend lands.
#include "platform/video_sdl.h"

void sdlSetProgramName(const std::string&) {}
void sdlOpenWindow() {}
void sdlCloseWindow() {}
void sdlModeChanged() {}
void sdlPresent() {}
void sdlPumpEvents() {}
void sdlWaitEvents(int) {}
void sdlShowStanding(const std::string&) {}
