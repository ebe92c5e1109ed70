// SPDX-License-Identifier: GPL-3.0-or-later
// The game's places on Windows: the player's own folder is below %APPDATA%, what the game
// remembers below %LOCALAPPDATA% (it is of this machine), the pictures go into the Pictures
// known folder; the data stands in the folder "data" beside the program.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "platform/game_folders.h"
#include "platform/game_folders_system.h"
#include "platform/windows_text.h"

namespace fs = std::filesystem;

namespace {

fs::path environmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

fs::path knownFolder(const KNOWNFOLDERID& id) {
    PWSTR found = nullptr;
    fs::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &found) == S_OK) folder = fs::path(found);
    CoTaskMemFree(found);
    return folder;
}

// The variable when it holds an absolute path, else the known folder.
fs::path placeOf(const wchar_t* variable, const KNOWNFOLDERID& id) {
    const fs::path set = environmentPath(variable);
    return set.is_absolute() ? set : knownFolder(id);
}

}  // namespace

fs::path playerDataBase() { return placeOf(L"APPDATA", FOLDERID_RoamingAppData); }

fs::path playerStateBase() { return placeOf(L"LOCALAPPDATA", FOLDERID_LocalAppData); }

fs::path programFolder() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return {};
        if (n < self.size()) {
            self.resize(n);
            return fs::path(self).parent_path();
        }
        self.resize(self.size() * 2);
    }
}

// Either slash, or a drive.
bool namesOwnPlace(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

fs::path pathOfName(const std::string& name) { return wideText(name); }

std::string nameOfPath(const fs::path& path) { return utf8Text(path.wstring()); }

fs::path picturesFolder() {
    fs::path pictures = knownFolder(FOLDERID_Pictures);
    std::error_code ec;
    if (!pictures.empty() && fs::is_directory(pictures, ec)) return pictures;
    return placeOf(L"USERPROFILE", FOLDERID_Profile);
}
