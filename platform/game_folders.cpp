// SPDX-License-Identifier: GPL-3.0-or-later
// The game's search path for its files and the folders of what it keeps, from the places the
// system gives (game_folders_posix.cpp, game_folders_windows.cpp), read each time they are
// asked for.
#include "platform/game_folders.h"

#include "platform/game_folders_system.h"

// The data's place from the program's, as the build installs it (platform/CMakeLists.txt).
#ifndef DUORACE_DATA_BESIDE_PROGRAM
#define DUORACE_DATA_BESIDE_PROGRAM "../share/games/duorace"
#endif

namespace fs = std::filesystem;

fs::path gameStateFolder() {
    const fs::path state = playerStateBase();
    return state.empty() ? fs::path() : state / "duorace";
}

fs::path recordsFolder() {
    const fs::path data = playerDataBase();
    return data.empty() ? fs::path() : data / "duorace" / "records";
}

std::vector<fs::path> gameFileFolders() {
    std::vector<fs::path> folders{fs::path(".")};
    if (const fs::path data = playerDataBase(); !data.empty()) folders.push_back(data / "duorace");
    if (const fs::path program = programFolder(); !program.empty())
        folders.push_back((program / DUORACE_DATA_BESIDE_PROGRAM).lexically_normal());
    return folders;
}

std::string findGameFile(const std::string& name, const std::vector<fs::path>& folders) {
    if (name.empty() || namesOwnPlace(name)) return name;
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder == "." ? pathOfName(name) : folder / pathOfName(name);
        std::error_code ec;
        const fs::file_status status = fs::status(candidate, ec);
        if (!ec && fs::is_regular_file(status)) return nameOfPath(candidate);
    }
    return name;
}

std::string findGameFile(const std::string& name) { return findGameFile(name, gameFileFolders()); }
