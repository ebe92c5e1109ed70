// SPDX-License-Identifier: GPL-3.0-or-later
// Output files over Windows' own calls, with every step that can fail seen: the temporary file
// beside the target is made new (CREATE_NEW, never through a planted link or junction), every
// write, the flush to the disk and the close are checked before MoveFileEx puts it in place.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/output_file.h"
#include "platform/runtime_error.h"
#include "platform/windows_text.h"

namespace {

constexpr int tempSlots = 8;
constexpr std::size_t tempNameSize = 4096;
wchar_t tempNames[tempSlots][tempNameSize];
volatile LONG tempUsed[tempSlots];
bool exitHandlerSet = false;

int claimSlot(const std::wstring& name) {
    if (!exitHandlerSet) {
        exitHandlerSet = true;
        std::atexit(removeOutputTemporaries);
    }
    if (name.size() >= tempNameSize) return -1;
    for (int i = 0; i < tempSlots; ++i) {
        if (tempUsed[i]) continue;
        std::wmemcpy(tempNames[i], name.c_str(), name.size() + 1);
        tempUsed[i] = 1;
        return i;
    }
    return -1;
}

void releaseSlot(int& slot) {
    if (slot >= 0) tempUsed[slot] = 0;
    slot = -1;
}

// The reasons in the words the Linux build uses where there is one.
std::string reason(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "No such file or directory";
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return "Permission denied";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "No space left on device";
        case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
        case ERROR_WRITE_PROTECT: return "Read-only file system";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return "Broken pipe";
        default: break;
    }
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = text ? utf8Text(text) : "error " + std::to_string(err);
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string lastReason() { return reason(GetLastError()); }

bool isSlash(char c) { return c == '/' || c == '\\'; }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

void fail(OutputFile& file, const std::string& why) {
    if (file.error.empty()) file.error = why;
}

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool writeAll(int fd, std::string_view bytes, std::string& err) {
    DWORD written = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        if (WriteFile(osHandle(fd), bytes.data() + done, chunk, &written, nullptr) == 0) {
            err = lastReason();
            return false;
        }
        if (written == 0) {
            err = "Input/output error";
            return false;
        }
        done += written;
    }
    return true;
}

// A character device (NUL, CON) or a pipe: what the Linux build writes in place.
bool isDeviceOrPipe(const std::wstring& path, int& fd) {
    fd = -1;
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        CloseHandle(h);
        return false;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    if (fd < 0) CloseHandle(h);
    return fd >= 0;
}

// A fresh file of a name nobody has, the link or junction of that name never followed.
HANDLE createNew(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

bool outputCheck(const std::string& path, std::string& error) {
    if (!path.empty() && isSlash(path.back())) {
        error = "it names a folder";
        return false;
    }
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = "it is a folder";
            return false;
        }
        return true;
    }
    const DWORD err = GetLastError();
    int fd = -1;
    if (isDeviceOrPipe(wide, fd)) {
        _close(fd);
        return true;
    }
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
        error = reason(err);
        return false;
    }
    const DWORD folder = GetFileAttributesW(wideText(folderOf(path)).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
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
    if (isDeviceOrPipe(wideText(path), file.fd)) return true;
    // A short hidden name beside the target: the folder is where the move can be atomic.
    const std::string stem = folderOf(path) + "\\." + programName() + "-";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08lx%04x", GetCurrentProcessId() ^ GetTickCount(), ++counter & 0xffff);
        const std::string temp = stem + suffix;
        const HANDLE h = createNew(wideText(temp));
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            fail(file, lastReason());
            return false;
        }
        file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
        if (file.fd < 0) {
            CloseHandle(h);
            DeleteFileW(wideText(temp).c_str());
            fail(file, "Too many open files");
            return false;
        }
        file.temp = temp;
        file.slot = claimSlot(wideText(temp));
        return true;
    }
    fail(file, "File exists");
    return false;
}

std::FILE* outputStream(OutputFile& file) {
    if (file.stream || file.fd < 0) return file.stream;
    file.stream = _fdopen(file.fd, "wb");
    if (!file.stream) {
        fail(file, std::strerror(errno));
        return nullptr;
    }
    std::setvbuf(file.stream, nullptr, _IOFBF, 1 << 16);
    return file.stream;
}

bool outputWrite(OutputFile& file, std::string_view bytes) {
    if (!file.error.empty() || file.fd < 0) return false;
    std::string err;
    if (!writeAll(file.fd, bytes, err)) {
        fail(file, err);
        return false;
    }
    return true;
}

bool outputFinish(OutputFile& file) {
    if (file.fd < 0 && file.error.empty()) fail(file, "it was never opened");
    if (file.stream) {
        if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) fail(file, "Input/output error");
    }
    if (file.fd >= 0 && !file.temp.empty() && FlushFileBuffers(osHandle(file.fd)) == 0) fail(file, lastReason());
    if (file.stream) {
        if (std::fclose(file.stream) != 0) fail(file, "Input/output error");
    } else if (file.fd >= 0 && _close(file.fd) != 0) {
        fail(file, "Input/output error");
    }
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) {
        const std::wstring temp = wideText(file.temp);
        if (file.error.empty() && MoveFileExW(temp.c_str(), wideText(file.target).c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
            fail(file, lastReason());
        if (!file.error.empty()) DeleteFileW(temp.c_str());
        releaseSlot(file.slot);
        file.temp.clear();
    }
    return file.error.empty();
}

void outputDiscard(OutputFile& file) {
    if (file.stream)
        std::fclose(file.stream);
    else if (file.fd >= 0)
        _close(file.fd);
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) DeleteFileW(wideText(file.temp).c_str());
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
        path = folder + "\\" + stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ext;
        const std::wstring wide = wideText(path);
        const HANDLE h = createNew(wide);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (h == INVALID_HANDLE_VALUE) {
            error = lastReason();
            return false;
        }
        int slot = claimSlot(wide);
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
        bool ok = fd >= 0 && writeAll(fd, bytes, error);
        if (ok && FlushFileBuffers(h) == 0) ok = false, error = lastReason();
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
        if (!ok) DeleteFileW(wide.c_str());
        releaseSlot(slot);
        return ok;
    }
    error = "every name up to " + stem + "-" + std::to_string(maxNumber) + ext + " is taken";
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    auto info = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& out) {
        const HANDLE h = CreateFileW(wideText(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool got = GetFileInformationByHandle(h, &out) != 0;
        CloseHandle(h);
        return got;
    };
    return info(a, x) && info(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void removeOutputTemporaries() {
    for (int i = 0; i < tempSlots; ++i) {
        if (!tempUsed[i]) continue;
        DeleteFileW(tempNames[i]);
        tempUsed[i] = 0;
    }
}

void holdStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        // Opened for reading only: a write to it fails and is reported, a read is the end of input.
        const int held = _open("NUL", _O_RDONLY | _O_BINARY);
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
    }
}
