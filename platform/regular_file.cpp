// SPDX-License-Identifier: GPL-3.0-or-later
// Regular files over POSIX descriptors.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Opens a path without blocking, checks the open descriptor and hands back only regular files.
// readFileLines builds on it: it reads chunks of up to 64 KiB, cuts them at each newline and
// carries an unfinished line over to the next chunk in pending. The size limit is checked before
// reading and again after each chunk.
int openRegularFile(const std::string& path, bool& notRegular) {
    notRegular = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    // Asked of the descriptor, not the path, so the answer is about the very file opened; a failed
    // fstat counts as not regular.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        notRegular = true;
        return -1;
    }
#ifndef _WIN32  // a Windows file is never opened to wait: O_NONBLOCK asks for nothing there
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    return fd;
}

LinesRead readFileLines(const std::string& path, std::int64_t maxBytes,
                        const std::function<bool(std::string_view)>& line, int& error) {
    bool notRegular = false;
    const int fd = openRegularFile(path, notRegular);
    if (fd < 0 && notRegular) return LinesRead::NotRegular;
    if (fd < 0) {
        error = errno;
        return LinesRead::CannotOpen;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > maxBytes) return LinesRead::TooLarge;
    std::string pending;  // the line read so far
    std::vector<char> buffer(1 << 16);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Taken before closer runs, as its close may change errno.
            error = errno;
            return LinesRead::CannotRead;
        }
        if (n == 0) break;
        total += n;
        if (total > maxBytes) return LinesRead::TooLarge;
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
        for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
            bool more;
            // A line that lies whole in the chunk goes straight from buffer, without a copy.
            if (pending.empty()) {
                more = line(chunk.substr(0, end));
            } else {
                pending.append(chunk.substr(0, end));
                more = line(pending);
                pending.clear();
            }
            if (!more) return LinesRead::Stopped;
        }
        pending.append(chunk);
    }
    // After "a\nb" this passes "b"; after "a\n" pending is empty, so no extra empty line follows.
    if (!pending.empty() && !line(pending)) return LinesRead::Stopped;
    return LinesRead::AllRead;
}
