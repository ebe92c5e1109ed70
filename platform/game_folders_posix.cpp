// SPDX-License-Identifier: GPL-3.0-or-later
// The game's places on POSIX, by the XDG rules from the environment, and the player's pictures
// folder; the program's own place from /proc.
#include <cstdlib>
#include <fstream>

#include "platform/game_folders.h"
#include "platform/game_folders_system.h"

namespace fs = std::filesystem;

namespace {

fs::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

fs::path homeFolder() {
    const fs::path home = environmentPath("HOME");
    return home.is_absolute() ? home : fs::path();
}

// A base folder of the XDG rules: the variable when it holds an absolute path (a relative one
// is to be ignored), else the default below the home folder.
fs::path xdgBase(const char* variable, const char* belowHome) {
    fs::path set = environmentPath(variable);
    if (set.is_absolute()) return set;
    const fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / belowHome;
}

// XDG_PICTURES_DIR as ~/.config/user-dirs.dirs sets it: one line XDG_PICTURES_DIR="VALUE",
// where VALUE is an absolute path or "$HOME/" followed by a path below the home folder.
fs::path picturesFromUserDirs(const fs::path& home) {
    const fs::path config = xdgBase("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return {};
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    fs::path found;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            const std::string rest = value.size() > 6 ? value.substr(6) : std::string();
            found = rest.empty() ? home : home / rest;
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    return found;
}

}  // namespace

fs::path playerDataBase() { return xdgBase("XDG_DATA_HOME", ".local/share"); }

fs::path playerStateBase() { return xdgBase("XDG_STATE_HOME", ".local/state"); }

fs::path programFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

bool namesOwnPlace(const std::string& name) { return name.find('/') != std::string::npos; }

fs::path pathOfName(const std::string& name) { return name; }

std::string nameOfPath(const fs::path& path) { return path.string(); }

fs::path picturesFolder() {
    fs::path home = homeFolder();
    fs::path pictures = picturesFromUserDirs(home);
    if (pictures.empty()) {
        const fs::path set = environmentPath("XDG_PICTURES_DIR");
        pictures = set.is_absolute() ? set : home.empty() ? fs::path() : home / "Pictures";
    }
    if (pictures.empty()) return home;
    std::error_code ec;
    fs::create_directories(pictures, ec);
    return fs::is_directory(pictures, ec) ? pictures : home;
}
