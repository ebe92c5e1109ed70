// SPDX-License-Identifier: GPL-3.0-or-later
// The game's search path and the player's pictures folder on Windows: the player's own folder
// is %APPDATA%\duorace, the pictures go into the Pictures known folder, the data stands in the
// folder "data" beside the program.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "platform/game_folders.h"
#include "platform/windows_text.h"

#ifndef DUORACE_DATA_BESIDE_PROGRAM
#define DUORACE_DATA_BESIDE_PROGRAM "data"
#endif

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

fs::path homeFolder() {
    const fs::path profile = environmentPath(L"USERPROFILE");
    return profile.is_absolute() ? profile : knownFolder(FOLDERID_Profile);
}

}  // namespace

std::vector<fs::path> gameFileFolders() {
    std::vector<fs::path> folders{fs::path(".")};
    fs::path data = environmentPath(L"APPDATA");
    if (!data.is_absolute()) data = knownFolder(FOLDERID_RoamingAppData);
    if (!data.empty()) folders.push_back(data / "duorace");
    if (const fs::path program = programFolder(); !program.empty())
        folders.push_back((program / DUORACE_DATA_BESIDE_PROGRAM).lexically_normal());
    return folders;
}

std::string findGameFile(const std::string& name, const std::vector<fs::path>& folders) {
    // A name with a folder of its own (either slash, or a drive) is opened as it is.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return name;
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder == "." ? fs::path(wideText(name)) : folder / wideText(name);
        std::error_code ec;
        const fs::file_status status = fs::status(candidate, ec);
        if (!ec && fs::is_regular_file(status)) return utf8Text(candidate.wstring());
    }
    return name;
}

std::string findGameFile(const std::string& name) { return findGameFile(name, gameFileFolders()); }

// What the game remembers is of this machine (%LOCALAPPDATA%\duorace); the records go with
// the player's own tracks (%APPDATA%\duorace\records).
fs::path gameStateFolder() {
    fs::path local = environmentPath(L"LOCALAPPDATA");
    if (!local.is_absolute()) local = knownFolder(FOLDERID_LocalAppData);
    return local.empty() ? fs::path() : local / "duorace";
}

fs::path recordsFolder() {
    fs::path data = environmentPath(L"APPDATA");
    if (!data.is_absolute()) data = knownFolder(FOLDERID_RoamingAppData);
    return data.empty() ? fs::path() : data / "duorace" / "records";
}

fs::path picturesFolder() {
    fs::path pictures = knownFolder(FOLDERID_Pictures);
    std::error_code ec;
    if (!pictures.empty() && fs::is_directory(pictures, ec)) return pictures;
    return homeFolder();
}
