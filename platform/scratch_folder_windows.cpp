// SPDX-License-Identifier: GPL-3.0-or-later
// The scratch folder on Windows: a new name in the user's temporary folder, tried until one
// is free (CreateDirectoryW fails on one that exists, so two programs never share it).
#include <windows.h>

#include <random>

#include "platform/scratch_folder.h"
#include "platform/windows_text.h"

std::string makeScratchFolder(const std::string& name) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    std::random_device seed;
    std::mt19937 pick(seed() ^ GetCurrentProcessId());
    const std::string base = utf8Text(std::wstring(temp, n));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = base + name + "-";
        for (int i = 0; i < 6; ++i) path += "abcdefghijklmnopqrstuvwxyz0123456789"[pick() % 36];
        if (CreateDirectoryW(wideText(path).c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}
