// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's folders ask of the system, under the one set of rules in game_folders.cpp:
// the XDG places in game_folders_posix.cpp, Windows' known folders in game_folders_windows.cpp.
// A place that cannot be known (no home, no program path) is an empty path.
#pragma once
#include <filesystem>
#include <string>

// Below which the player's own files go: $XDG_DATA_HOME or ~/.local/share, %APPDATA%.
std::filesystem::path playerDataBase();
// Below which what the game remembers goes: $XDG_STATE_HOME or ~/.local/state, %LOCALAPPDATA%.
std::filesystem::path playerStateBase();
// The folder of the running program.
std::filesystem::path programFolder();
// Whether a name the game asks for names a place of its own (a folder, on Windows a drive).
bool namesOwnPlace(const std::string& name);
// A name as a path and back, in the system's own characters.
std::filesystem::path pathOfName(const std::string& name);
std::string nameOfPath(const std::filesystem::path& path);
