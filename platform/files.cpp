// SPDX-License-Identifier: GPL-3.0-or-later
// File access over stdio.
#include "platform/files.h"

#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstring>
#include <vector>

#include "platform/game_folders.h"
#include "platform/regular_file.h"
#include "platform/runtime_error.h"

namespace {
int pendingError = 0;

struct ProvidedFile {
    std::string name;
    bool present = false;
    std::vector<std::uint8_t> bytes;
};
std::vector<ProvidedFile> provided;

const ProvidedFile* providedFile(const std::string& name) {
    for (const ProvidedFile& f : provided)
        if (f.name == name) return &f;
    return nullptr;
}

#ifdef _WIN32
// Windows' C library has no fmemopen: the bytes go through a pipe wide enough to hold them
// all, whose other end is closed, so the stream reads them and then its end.
std::FILE* memoryStream(const std::vector<std::uint8_t>& bytes) {
    int ends[2];
    if (_pipe(ends, static_cast<unsigned>(bytes.size() + 4096), _O_BINARY | _O_NOINHERIT) != 0) return nullptr;
    const bool written = bytes.empty() || _write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())) ==
                                              static_cast<int>(bytes.size());
    _close(ends[1]);
    std::FILE* stream = written ? _fdopen(ends[0], "rb") : nullptr;
    if (stream == nullptr) _close(ends[0]);
    return stream;
}
#endif

void fail(TypedFile& file, int code, const char* operation) {
    if (file.strict) runtimeError(code, std::string(operation) + " \"" + file.name + "\"");
    if (pendingError == 0) pendingError = code;
}
}  // namespace

void fileOpen(TypedFile& file, const std::string& name, int recordSize, bool strict) {
    file.name = name;
    file.recordSize = recordSize;
    file.strict = strict;
    file.handle = nullptr;
    if (const ProvidedFile* f = providedFile(name)) {
#ifdef _WIN32
        file.handle = f->present ? memoryStream(f->bytes) : nullptr;
#else
        // fmemopen refuses an empty buffer: an empty file is a stream read to its end at once.
        static std::uint8_t none = 0;
        file.handle = !f->present        ? nullptr
                      : f->bytes.empty() ? fmemopen(&none, 1, "rb")
                                         : fmemopen(const_cast<std::uint8_t*>(f->bytes.data()), f->bytes.size(), "rb");
        if (file.handle != nullptr && f->bytes.empty()) std::fgetc(file.handle);
#endif
        if (file.handle == nullptr) fail(file, 2, "opening");
        return;
    }
    // Only a regular file is a file to read. A folder, a FIFO or a device is not found, as a
    // track or picture name that names a folder would be on DOS: opened without waiting, so a
    // FIFO nobody writes never blocks the game, and refused before anything is read.
    bool notRegular = false;
    const int fd = openRegularFile(findGameFile(name), notRegular);
    if (fd >= 0) file.handle = ::fdopen(fd, "rb");
    if (file.handle == nullptr && fd >= 0) ::close(fd);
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

void fileProvide(const std::string& name, bool present, std::vector<std::uint8_t> bytes) {
    provided.push_back({name, present, std::move(bytes)});
}

void resetFiles() {
    pendingError = 0;
    provided.clear();
}
