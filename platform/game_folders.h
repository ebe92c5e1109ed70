// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game looks for the pictures and tracks it opens by name, and where it puts the
// pictures a player takes.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The folders a bare file name is looked for in, in order: the current folder (track authors
// work there), the player's own folder ($XDG_DATA_HOME/duorace, by default
// ~/.local/share/duorace) and the data folder installed beside the program. A folder whose
// place cannot be known (no home, no program path) is left out.
std::vector<std::filesystem::path> gameFileFolders();
// The first of the folders that holds a regular file of that name (a folder, a FIFO or a
// device is passed over), as a path to open; the name itself when none does, or when it names
// a place of its own (it holds a '/'), so that a file missing everywhere is reported under the
// name the game asked for.
std::string findGameFile(const std::string& name, const std::vector<std::filesystem::path>& folders);
std::string findGameFile(const std::string& name);

// Where the game keeps what it remembers between runs (the last answers):
// $XDG_STATE_HOME/duorace, by default ~/.local/state/duorace. Empty without a home.
std::filesystem::path gameStateFolder();

// Where the game keeps the records of its time trials: $XDG_DATA_HOME/duorace/records, by
// default ~/.local/share/duorace/records. Empty without a home.
std::filesystem::path recordsFolder();

// The player's pictures folder: XDG_PICTURES_DIR from the environment or from
// ~/.config/user-dirs.dirs (as xdg-user-dir reads it), else ~/Pictures. It is created when
// missing; when it cannot be, the home folder. Empty without a home.
std::filesystem::path picturesFolder();
