// SPDX-License-Identifier: GPL-3.0-or-later
// What the output files ask of the system, under the one outline of output_file.cpp: each call
// here is POSIX in output_file_posix.cpp and Windows' own in output_file_windows.cpp. A call
// that fails says why in the words the Linux build uses.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// A file name as the system's calls take it: bytes on POSIX, UTF-16 on Windows.
#ifdef _WIN32
using SystemChar = wchar_t;
#else
using SystemChar = char;
#endif
using SystemName = std::basic_string<SystemChar>;
SystemName systemName(const std::string& path);

// What stands between a folder and a name in it ('/', '\\'), and whether c does.
extern const char folderSeparator;
bool isFolderSeparator(char c);
// The folder a path's file is in.
std::string folderOf(const std::string& path);
bool folderExists(const std::string& folder);

// What a path names now: false with why when the system cannot say.
enum class TargetKind { Missing, Folder, Writable, Other };
bool targetKind(const std::string& path, TargetKind& kind, std::string& why);
inline constexpr const char* notWritableReason = "it is neither a file nor a character device nor a FIFO";

// A device or a FIFO (a pipe) is written where it is: Opened with its file in fd, No when path
// is a regular file or none, Failed with why.
enum class InPlace { No, Opened, Failed };
InPlace openInPlace(const std::string& path, int& fd, std::string& why);
// A fresh temporary file for target, named stem and a few characters more, in fd and temp.
bool openTemporary(const std::string& target, const std::string& stem, int& fd, std::string& temp, std::string& why);
// A new file of exactly that name; -1 with taken when the name is someone's, else with why.
int createNewFile(const std::string& path, bool& taken, std::string& why);

std::FILE* streamOf(int fd);
// Why a stream's flush or close failed.
std::string streamReason();
bool writeAll(int fd, std::string_view bytes, std::string& why);
bool syncToDisk(int fd, std::string& why);
bool closeFile(int fd, std::string& why);
// Puts temp in target's place at once.
bool replaceTarget(const std::string& temp, const std::string& target, std::string& why);
// Safe in a signal handler.
void removeFile(const SystemChar* name);
