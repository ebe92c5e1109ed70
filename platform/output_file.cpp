// SPDX-License-Identifier: GPL-3.0-or-later
// Output files, the outline every system shares: every step that can fail is seen, the
// temporary file is made new beside its target (never through a planted link), and every
// write, the flush to the disk and the close are checked before it takes the target's place.
// The system's own calls are in output_file_posix.cpp and output_file_windows.cpp.
#include "platform/output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/output_file_system.h"
#include "platform/runtime_error.h"

namespace {

// The temporary files of outputs in progress, for a way out that never reaches outputFinish
// (a run-time error, a fatal signal). Plain arrays: a signal handler reads them.
constexpr int tempSlots = 8;
constexpr std::size_t tempNameSize = 4096;
SystemChar tempNames[tempSlots][tempNameSize];
volatile std::sig_atomic_t tempUsed[tempSlots];
bool exitHandlerSet = false;

int claimSlot(const SystemName& name) {
    if (!exitHandlerSet) {
        exitHandlerSet = true;
        std::atexit(removeOutputTemporaries);
    }
    if (name.size() >= tempNameSize) return -1;
    for (int i = 0; i < tempSlots; ++i) {
        if (tempUsed[i]) continue;
        std::copy_n(name.c_str(), name.size() + 1, tempNames[i]);
        tempUsed[i] = 1;
        return i;
    }
    return -1;
}

void releaseSlot(int& slot) {
    if (slot >= 0) tempUsed[slot] = 0;
    slot = -1;
}

void fail(OutputFile& file, const std::string& why) {
    if (file.error.empty()) file.error = why;
}

}  // namespace

bool outputCheck(const std::string& path, std::string& error) {
    if (!path.empty() && isFolderSeparator(path.back())) {
        error = "it names a folder";
        return false;
    }
    TargetKind kind = TargetKind::Missing;
    if (!targetKind(path, kind, error)) return false;
    switch (kind) {
        case TargetKind::Folder: error = "it is a folder"; return false;
        case TargetKind::Other: error = notWritableReason; return false;
        case TargetKind::Writable: return true;
        case TargetKind::Missing: break;
    }
    if (!folderExists(folderOf(path))) {
        error = "its folder does not exist";
        return false;
    }
    return true;
}

bool outputOpen(OutputFile& file, const std::string& path) {
    file = OutputFile{};
    file.target = path;
    std::string why;
    if (!outputCheck(path, why)) {
        fail(file, why);
        return false;
    }
    switch (openInPlace(path, file.fd, why)) {
        case InPlace::Opened: return true;
        case InPlace::Failed: fail(file, why); return false;
        case InPlace::No: break;
    }
    // A short hidden name beside the target: the target's own name may be as long as a name
    // can be, and the folder is where the rename can be atomic.
    const std::string stem = folderOf(path) + folderSeparator + "." + programName() + "-";
    if (!openTemporary(path, stem, file.fd, file.temp, why)) {
        fail(file, why);
        return false;
    }
    file.slot = claimSlot(systemName(file.temp));
    return true;
}

std::FILE* outputStream(OutputFile& file) {
    if (file.stream || file.fd < 0) return file.stream;
    file.stream = streamOf(file.fd);
    if (!file.stream) {
        fail(file, std::strerror(errno));
        return nullptr;
    }
    std::setvbuf(file.stream, nullptr, _IOFBF, 1 << 16);
    return file.stream;
}

bool outputWrite(OutputFile& file, std::string_view bytes) {
    if (!file.error.empty() || file.fd < 0) return false;
    std::string why;
    if (!writeAll(file.fd, bytes, why)) {
        fail(file, why);
        return false;
    }
    return true;
}

bool outputFinish(OutputFile& file) {
    if (file.fd < 0 && file.error.empty()) fail(file, "it was never opened");
    if (file.stream) {
        // The stream's error flag stays set from the first write that failed, however many
        // later ones succeeded.
        if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) fail(file, streamReason());
    }
    std::string why;
    if (file.fd >= 0 && !file.temp.empty() && !syncToDisk(file.fd, why)) fail(file, why);
    if (file.stream) {
        if (std::fclose(file.stream) != 0) fail(file, streamReason());
    } else if (file.fd >= 0 && !closeFile(file.fd, why)) {
        fail(file, why);
    }
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) {
        if (file.error.empty() && !replaceTarget(file.temp, file.target, why)) fail(file, why);
        if (!file.error.empty()) removeFile(systemName(file.temp).c_str());
        releaseSlot(file.slot);
        file.temp.clear();
    }
    return file.error.empty();
}

void outputDiscard(OutputFile& file) {
    std::string why;
    if (file.stream)
        std::fclose(file.stream);
    else if (file.fd >= 0)
        closeFile(file.fd, why);
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) removeFile(systemName(file.temp).c_str());
    file.temp.clear();
    releaseSlot(file.slot);
}

bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    OutputFile file;
    if (outputOpen(file, path) && outputWrite(file, bytes) && outputFinish(file)) return true;
    outputDiscard(file);
    error = file.error;
    return false;
}

bool writeNewFile(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
                  std::string& path, std::string& error) {
    constexpr int maxNumber = 9999;
    for (int n = 1; n <= maxNumber; ++n) {
        path = folder + folderSeparator + stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ext;
        bool taken = false;
        const int fd = createNewFile(path, taken, error);
        if (taken) continue;
        if (fd < 0) return false;
        int slot = claimSlot(systemName(path));
        std::string why;
        bool ok = writeAll(fd, bytes, why) && syncToDisk(fd, why);
        std::string closing;
        if (!closeFile(fd, closing) && ok) ok = false, why = closing;
        if (!ok) removeFile(systemName(path).c_str());
        releaseSlot(slot);
        if (!ok) {
            error = why;
            return false;
        }
        return true;
    }
    error = "every name up to " + stem + "-" + std::to_string(maxNumber) + ext + " is taken";
    return false;
}

void removeOutputTemporaries() {
    for (int i = 0; i < tempSlots; ++i) {
        if (!tempUsed[i]) continue;
        removeFile(tempNames[i]);
        tempUsed[i] = 0;
    }
}
