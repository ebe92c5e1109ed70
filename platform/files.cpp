// SPDX-License-Identifier: GPL-3.0-or-later
// File access over stdio.
#include "platform/files.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/game_folders.h"
#include "platform/runtime_error.h"

namespace {
int pendingError = 0;

void fail(TypedFile& file, int code, const char* operation) {
    if (file.strict) runtimeError(code, std::string(operation) + " \"" + file.name + "\"");
    if (pendingError == 0) pendingError = code;
}
}  // namespace

void fileOpen(TypedFile& file, const std::string& name, int recordSize, bool strict) {
    file.name = name;
    file.recordSize = recordSize;
    file.strict = strict;
    file.handle = std::fopen(findGameFile(name).c_str(), "rb");
    // A folder opens with fopen on this system, but it is no file to read: not found, as a
    // track or picture name that names a folder would be on DOS.
    struct stat info {};
    if (file.handle != nullptr && (::fstat(::fileno(file.handle), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file.handle);
        file.handle = nullptr;
    }
    if (file.handle == nullptr) fail(file, 2, "opening");
}

void fileRead(TypedFile& file, void* record) {
    if (file.handle == nullptr) {
        fail(file, 103, "reading");
        return;
    }
    std::vector<unsigned char> scratch(static_cast<std::size_t>(file.recordSize));
    const std::size_t got = std::fread(scratch.data(), 1, scratch.size(), file.handle);
    if (got < scratch.size()) {
        fail(file, 100, "reading");
        return;
    }
    std::memcpy(record, scratch.data(), scratch.size());
}

void fileClose(TypedFile& file) {
    if (file.handle != nullptr) std::fclose(file.handle);
    file.handle = nullptr;
}

int ioResult() {
    const int code = pendingError;
    pendingError = 0;
    return code;
}

bool ioResultPending() { return pendingError != 0; }

void resetFiles() { pendingError = 0; }
