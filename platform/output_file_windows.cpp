// SPDX-License-Identifier: GPL-3.0-or-later
// The output files' system calls on Windows: the temporary file is made new (CREATE_NEW, never
// through a planted link or junction), the flush to the disk is FlushFileBuffers and
// MoveFileEx puts it in place.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/output_file.h"
#include "platform/output_file_system.h"
#include "platform/windows_text.h"

namespace {

// The reasons in the words the Linux build uses where there is one.
std::string reason(DWORD err) {
    // Several Windows codes share one text, so a caller sees the same words for a missing file as
    // for a missing folder. ERROR_SHARING_VIOLATION, a file another program holds open, reads as a
    // permission problem. Codes not listed fall through to the system's own message below.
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
    // With ALLOCATE_BUFFER the system allocates the message and stores its address in text, which
    // is why the address of the pointer is passed as if it were the buffer. IGNORE_INSERTS leaves
    // placeholders such as %1 alone, as no arguments are supplied.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // If no message was found text is still null and the number stands in, for example "error
    // 1234". LocalFree accepts that null.
    std::string out = text ? utf8Text(text) : "error " + std::to_string(err);
    LocalFree(text);
    // System messages end in a full stop and a line break; they are trimmed so the reason can sit
    // inside a longer sentence.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Must be called straight after the failing call, since any further system call may replace the
// thread's last error.
std::string lastReason() { return reason(GetLastError()); }

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A character device (NUL, CON) or a pipe: what the Linux build writes in place.
bool isDeviceOrPipe(const std::wstring& path, int& fd) {
    // Every false return leaves fd at -1, and on true the caller owns fd and must close it.
    fd = -1;
    // OPEN_EXISTING creates nothing and truncates nothing, so probing a regular file leaves its
    // contents as they were.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        CloseHandle(h);
        return false;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    // Once _open_osfhandle succeeds, the descriptor owns the handle and _close releases both. Only
    // when it fails is the handle still ours to close.
    if (fd < 0) CloseHandle(h);
    return fd >= 0;
}

// A fresh file of a name nobody has, the link or junction of that name never followed, as a C
// library file; -1 with taken when the name is someone's, else with why.
int createNew(const std::wstring& path, bool& taken, std::string& why) {
    // Sharing is for reading only: while the descriptor is open nobody else can write, rename or
    // delete the file. It therefore has to be closed before replaceTarget can move it.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    taken = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    if (h == INVALID_HANDLE_VALUE) {
        why = lastReason();
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        // The file already exists on disk here, so it is deleted again to leave no empty file
        // behind. The handle goes first, because it was opened without sharing for deletion.
        CloseHandle(h);
        DeleteFileW(path.c_str());
        why = "Too many open files";
    }
    return fd;
}

}  // namespace

SystemName systemName(const std::string& path) { return wideText(path); }

const char folderSeparator = '\\';

bool isFolderSeparator(char c) { return c == '/' || c == '\\'; }

std::string folderOf(const std::string& path) {
    // Worked cases: "a\b.txt" gives "a", "\b.txt" gives "\", "C:\b.txt" gives "C:\" and "C:b.txt"
    // gives "C:.", the current folder of that drive. A root keeps its separator, since "C:" alone
    // would mean that current folder instead of the root.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool folderExists(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(wideText(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool targetKind(const std::string& path, TargetKind& kind, std::string& why) {
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? TargetKind::Folder : TargetKind::Writable;
        return true;
    }
    // The code is saved before the device probe, whose own calls would overwrite it.
    const DWORD err = GetLastError();
    int fd = -1;
    if (isDeviceOrPipe(wide, fd)) {
        _close(fd);
        kind = TargetKind::Writable;
        return true;
    }
    // Only the two not-found codes count as Missing. With any other, such as access denied, kind
    // is left unset and the caller gets the reason.
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
        why = reason(err);
        return false;
    }
    kind = TargetKind::Missing;
    return true;
}

InPlace openInPlace(const std::string& path, int& fd, std::string&) {
    // InPlace::Failed is not used here: a path that cannot be opened for writing gives No, and the
    // reason parameter stays untouched.
    return isDeviceOrPipe(wideText(path), fd) ? InPlace::Opened : InPlace::No;
}

bool openTemporary(const std::string&, const std::string& stem, int& fd, std::string& temp, std::string& why) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        // The suffix is twelve hex digits: eight from the process id mixed with the tick count,
        // four from the counter. The counter lives across calls, so names differ even within one
        // clock tick.
        std::snprintf(suffix, sizeof suffix, "%08lx%04x", GetCurrentProcessId() ^ GetTickCount(), ++counter & 0xffff);
        bool taken = false;
        fd = createNew(wideText(stem + suffix), taken, why);
        // Only a name clash is worth another try; any other failure would most likely repeat, so
        // it ends the loop with the reason from createNew.
        if (taken) continue;
        if (fd < 0) return false;
        temp = stem + suffix;
        return true;
    }
    why = "File exists";
    return false;
}

int createNewFile(const std::string& path, bool& taken, std::string& why) {
    return createNew(wideText(path), taken, why);
}

// The stream takes over the descriptor, so fclose closes it too. The binary mode keeps '\n' from
// becoming "\r\n".
std::FILE* streamOf(int fd) { return _fdopen(fd, "wb"); }

std::string streamReason() { return "Input/output error"; }

bool writeAll(int fd, std::string_view bytes, std::string& why) {
    DWORD written = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit length, so larger data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        if (WriteFile(osHandle(fd), bytes.data() + done, chunk, &written, nullptr) == 0) {
            why = lastReason();
            return false;
        }
        // A call that succeeds but writes nothing would make this loop run forever, so it is
        // reported as an error.
        if (written == 0) {
            why = "Input/output error";
            return false;
        }
        done += written;
    }
    return true;
}

bool syncToDisk(int fd, std::string& why) {
    // This reaches only what Windows already holds. Bytes still in a C stream's buffer must be
    // flushed with fflush first.
    if (FlushFileBuffers(osHandle(fd)) != 0) return true;
    why = lastReason();
    return false;
}

bool closeFile(int fd, std::string& why) {
    if (_close(fd) == 0) return true;
    why = "Input/output error";
    return false;
}

bool replaceTarget(const std::string& temp, const std::string& target, std::string& why) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // so temp has to be on the target's volume. WRITE_THROUGH holds the return until the move has
    // reached the disk.
    if (MoveFileExW(wideText(temp).c_str(), wideText(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    why = lastReason();
    return false;
}

// The name arrives already converted, so no memory is allocated here.
void removeFile(const SystemChar* name) { DeleteFileW(name); }

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    auto info = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& out) {
        // Access 0 asks only for the file's information, and BACKUP_SEMANTICS lets a folder be
        // opened as well. Links are followed, so a link and its target compare as the same file.
        const HANDLE h = CreateFileW(wideText(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool got = GetFileInformationByHandle(h, &out) != 0;
        CloseHandle(h);
        return got;
    };
    // A file index is unique only within its volume, hence the serial number too. If either name
    // cannot be opened the answer is false.
    return info(a, x) && info(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void holdStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        // Opened for reading only: a write to it fails and is reported, a read is the end of input.
        const int held = _open("NUL", _O_RDONLY | _O_BINARY);
        // _open may hand back the very number being filled, and then it simply stays open.
        // Otherwise it is duplicated onto fd and the spare closed.
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
    }
}
