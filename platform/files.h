// SPDX-License-Identifier: GPL-3.0-or-later
// Typed files of fixed-size records, read only, with a deferred I/O error state (track files)
// or a strict mode in which a failure ends the program through the run-time error report
// (picture files).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TypedFile {
    std::FILE* handle = nullptr;
    std::string name;
    int recordSize = 1;
    bool strict = false;
};

// Opens an existing file for reading. A failure records error 2 (strict: run-time error 2).
// A bare name is looked for along the game's search path (platform/game_folders.h); errors name
// the file as asked for.
void fileOpen(TypedFile& file, const std::string& name, int recordSize, bool strict);
// Reads one record. Fewer bytes than a record left records error 100 (strict: run-time error
// 100) and leaves the record as it was.
void fileRead(TypedFile& file, void* record);
void fileClose(TypedFile& file);
// The deferred error state: the first error recorded since the last call, then cleared.
int ioResult();
// Whether an error is pending, without clearing it.
bool ioResultPending();
// From now on the file of this name is these bytes, read from memory and never from the disk;
// with present false it is a file that does not exist (a track a network race's host sent).
void fileProvide(const std::string& name, bool present, std::vector<std::uint8_t> bytes);
void resetFiles();
