// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and UTF-16 both ways over Windows' own conversions.
#include "platform/windows_text.h"

#include <io.h>
#include <windows.h>

// Both conversions ask Windows for the length first, then fill a string of exactly that size.
std::wstring wideText(const std::string& utf8) {
    // A length of 0 makes the Windows call fail, so empty text returns early.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    // n counts no terminator, because the length was given: "é", one wide unit, gives 2.
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

bool descriptorIsConsole(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on console handles, so files, pipes and NUL give false.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
