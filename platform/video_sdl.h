// The SDL2 window backend: the only file of the game that talks to SDL.
#pragma once
#include <string>

void sdlSetProgramName(const std::string& name);
void sdlOpenWindow();
void sdlCloseWindow();
void sdlModeChanged();
void sdlPresent();
void sdlPumpEvents();
void sdlWaitEvents(int ms);
void sdlShowStanding(const std::string& text);
