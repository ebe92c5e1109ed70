// SPDX-License-Identifier: GPL-3.0-or-later
// The game's names are UTF-8; Windows' own calls take UTF-16.
#pragma once
#ifdef _WIN32
#include <string>

std::wstring wideText(const std::string& utf8);
std::string utf8Text(const std::wstring& wide);
// Whether the C library's descriptor is a console (a terminal, as isatty tells on POSIX; the
// NUL device, which _isatty takes for one, is not).
bool descriptorIsConsole(int fd);
#endif
