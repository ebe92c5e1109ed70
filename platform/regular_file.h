// SPDX-License-Identifier: GPL-3.0-or-later
// Files opened by name without ever waiting: only a regular file is a file to read. A folder,
// a FIFO or a device is refused before anything is read, so a FIFO nobody writes never blocks
// the game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Opens path to read. Returns its descriptor, back in blocking mode, or -1: with notRegular
// false when it cannot be opened (errno says why), true when it is no regular file.
int openRegularFile(const std::string& path, bool& notRegular);

enum class LinesRead : std::uint8_t { AllRead, Stopped, CannotOpen, NotRegular, TooLarge, CannotRead };

// Reads a regular file of at most maxBytes line by line, never holding it whole: each line,
// without its "\n" (the last one also when no "\n" ends it), goes to `line` until that returns
// false (Stopped). A file that grows while it is read is held to the same bound (TooLarge).
// error is the errno of CannotOpen and CannotRead.
LinesRead readFileLines(const std::string& path, std::int64_t maxBytes,
                        const std::function<bool(std::string_view)>& line, int& error);
