// SPDX-License-Identifier: GPL-3.0-or-later
// Output files over plain POSIX calls, so every step that can fail is seen: the temporary file
// comes from mkstemp (a fresh name, O_EXCL, never a planted link), every write, the fsync and
// the close are checked before the rename.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/runtime_error.h"

namespace {

// The temporary files of outputs in progress, for a way out that never reaches outputFinish
// (a run-time error, a fatal signal). Plain arrays: a signal handler reads them.
constexpr int tempSlots = 8;
constexpr std::size_t tempNameSize = 4096;
char tempNames[tempSlots][tempNameSize];
volatile std::sig_atomic_t tempUsed[tempSlots];
bool exitHandlerSet = false;

int claimSlot(const std::string& name) {
    if (!exitHandlerSet) {
        exitHandlerSet = true;
        std::atexit(removeOutputTemporaries);
    }
    if (name.size() >= tempNameSize) return -1;
    for (int i = 0; i < tempSlots; ++i) {
        if (tempUsed[i]) continue;
        std::memcpy(tempNames[i], name.c_str(), name.size() + 1);
        tempUsed[i] = 1;
        return i;
    }
    return -1;
}

void releaseSlot(int& slot) {
    if (slot >= 0) tempUsed[slot] = 0;
    slot = -1;
}

std::string reason(int err) { return std::strerror(err); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void fail(OutputFile& file, const std::string& why) {
    if (file.error.empty()) file.error = why;
}

// The rename is on the disk only when the folder's entry is.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool outputCheck(const std::string& path, std::string& error) {
    struct stat info {};
    if (!path.empty() && path.back() == '/') {
        error = "it names a folder";
        return false;
    }
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "it is a folder";
            return false;
        }
        if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
            error = "it is neither a file nor a character device nor a FIFO";
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    if (::stat(folderOf(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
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
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO is written as it is: replacing it with a file would break it. A
        // FIFO nobody reads is refused rather than waited for.
        file.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0) {
            fail(file, errno == ENXIO ? std::string("it is a FIFO nobody reads") : reason(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(file.fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
            ::close(file.fd);
            file.fd = -1;
            fail(file, "it is neither a file nor a character device nor a FIFO");
            return false;
        }
        ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
        // A reader that goes away must cost this output only, reported as "Broken pipe" when
        // it is finished, not the whole run by SIGPIPE.
        if (S_ISFIFO(opened.st_mode)) std::signal(SIGPIPE, SIG_IGN);
        return true;
    }
    // A short hidden name beside the target: the target's own name may be as long as a name
    // can be, and the folder is where the rename can be atomic.
    std::string templ = folderOf(path) + "/." + programName() + "-XXXXXX";
    file.fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (file.fd < 0) {
        fail(file, reason(errno));
        return false;
    }
    file.temp = templ;
    file.slot = claimSlot(file.temp);
    ::fchmod(file.fd, exists ? (info.st_mode & 0777) : newFileMode());
    return true;
}

std::FILE* outputStream(OutputFile& file) {
    if (file.stream || file.fd < 0) return file.stream;
    file.stream = ::fdopen(file.fd, "w");
    if (!file.stream) {
        fail(file, reason(errno));
        return nullptr;
    }
    std::setvbuf(file.stream, nullptr, _IOFBF, 1 << 16);
    return file.stream;
}

bool outputWrite(OutputFile& file, std::string_view bytes) {
    if (!file.error.empty() || file.fd < 0) return false;
    int err = 0;
    if (!writeAll(file.fd, bytes, err)) {
        fail(file, reason(err));
        return false;
    }
    return true;
}

bool outputFinish(OutputFile& file) {
    if (file.fd < 0 && file.error.empty()) fail(file, "it was never opened");
    if (file.stream) {
        // The stream's error flag stays set from the first write that failed, however many
        // later ones succeeded.
        if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) fail(file, reason(errno ? errno : EIO));
    }
    if (file.fd >= 0 && !file.temp.empty() && ::fsync(file.fd) != 0) fail(file, reason(errno));
    if (file.stream) {
        if (std::fclose(file.stream) != 0) fail(file, reason(errno));
    } else if (file.fd >= 0 && ::close(file.fd) != 0) {
        fail(file, reason(errno));
    }
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) {
        if (file.error.empty() && ::rename(file.temp.c_str(), file.target.c_str()) != 0) fail(file, reason(errno));
        if (file.error.empty())
            syncFolder(folderOf(file.target));
        else
            ::unlink(file.temp.c_str());
        releaseSlot(file.slot);
        file.temp.clear();
    }
    return file.error.empty();
}

void outputDiscard(OutputFile& file) {
    if (file.stream)
        std::fclose(file.stream);
    else if (file.fd >= 0)
        ::close(file.fd);
    file.stream = nullptr;
    file.fd = -1;
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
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
        path = folder + "/" + stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ext;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = reason(errno);
            return false;
        }
        int slot = claimSlot(path);
        int err = 0;
        bool ok = writeAll(fd, bytes, err);
        if (ok && ::fsync(fd) != 0) ok = false, err = errno;
        if (::close(fd) != 0 && ok) ok = false, err = errno;
        if (!ok) ::unlink(path.c_str());
        releaseSlot(slot);
        if (!ok) {
            error = reason(err);
            return false;
        }
        return true;
    }
    error = "every name up to " + stem + "-" + std::to_string(maxNumber) + ext + " is taken";
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void removeOutputTemporaries() {
    for (int i = 0; i < tempSlots; ++i) {
        if (!tempUsed[i]) continue;
        ::unlink(tempNames[i]);
        tempUsed[i] = 0;
    }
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
