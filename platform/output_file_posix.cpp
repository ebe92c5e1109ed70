// SPDX-License-Identifier: GPL-3.0-or-later
// The output files' system calls on POSIX: the temporary file comes from mkostemp (a fresh
// name, O_EXCL, never a planted link), the flush to the disk is fsync, the rename is synced
// in its folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/output_file.h"
#include "platform/output_file_system.h"

namespace {

std::string reason(int err) { return std::strerror(err); }

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename is on the disk only when the folder's entry is.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SystemName systemName(const std::string& path) { return path; }

const char folderSeparator = '/';

bool isFolderSeparator(char c) { return c == '/'; }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool folderExists(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool targetKind(const std::string& path, TargetKind& kind, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            kind = TargetKind::Folder;
        else if (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
            kind = TargetKind::Writable;
        else
            kind = TargetKind::Other;
        return true;
    }
    if (errno != ENOENT) {
        why = reason(errno);
        return false;
    }
    kind = TargetKind::Missing;
    return true;
}

InPlace openInPlace(const std::string& path, int& fd, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return InPlace::No;
    // A device or a FIFO is written as it is: replacing it with a file would break it. A FIFO
    // nobody reads is refused rather than waited for.
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENXIO ? std::string("it is a FIFO nobody reads") : reason(errno);
        return InPlace::Failed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
        ::close(fd);
        fd = -1;
        why = notWritableReason;
        return InPlace::Failed;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A reader that goes away must cost this output only, reported as "Broken pipe" when it
    // is finished, not the whole run by SIGPIPE.
    if (S_ISFIFO(opened.st_mode)) std::signal(SIGPIPE, SIG_IGN);
    return InPlace::Opened;
}

bool openTemporary(const std::string& target, const std::string& stem, int& fd, std::string& temp, std::string& why) {
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    std::string templ = stem + "XXXXXX";
    fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        why = reason(errno);
        return false;
    }
    temp = templ;
    // The new file takes the old one's permissions, or a new file's.
    ::fchmod(fd, exists ? (info.st_mode & 0777) : newFileMode());
    return true;
}

int createNewFile(const std::string& path, bool& taken, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0) why = reason(errno);
    return fd;
}

std::FILE* streamOf(int fd) { return ::fdopen(fd, "w"); }

std::string streamReason() { return reason(errno ? errno : EIO); }

bool writeAll(int fd, std::string_view bytes, std::string& why) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = reason(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool syncToDisk(int fd, std::string& why) {
    if (::fsync(fd) == 0) return true;
    why = reason(errno);
    return false;
}

bool closeFile(int fd, std::string& why) {
    if (::close(fd) == 0) return true;
    why = reason(errno);
    return false;
}

bool replaceTarget(const std::string& temp, const std::string& target, std::string& why) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        why = reason(errno);
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

void removeFile(const SystemChar* name) { ::unlink(name); }

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void holdStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened for reading only: a write to it fails and is reported, a read is the end of input.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}
