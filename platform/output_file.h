// SPDX-License-Identifier: GPL-3.0-or-later
// The files the programs write on request (recordings, screenshots, traces): a regular file is
// written to a fresh temporary file beside it and renamed onto it only when every byte reached
// the disk, so a failed run leaves the old file as it was; a device or a FIFO is written
// directly and never replaced; a folder is refused.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

struct OutputFile {
    std::string target;
    std::string temp;  // empty when the target itself is written (a device, a FIFO)
    int fd = -1;
    std::FILE* stream = nullptr;  // when opened as a stream
    int slot = -1;                // in the table of temporary files removed on a way out
    std::string error;            // the first failure, as "cannot write ...: reason"
};

// Whether path can be an output at all: not a folder, not a block device or socket, and in a
// folder that exists. False with the reason in error.
bool outputCheck(const std::string& path, std::string& error);
// Starts an output. False with the reason in file.error.
bool outputOpen(OutputFile& file, const std::string& path);
// A buffered stream over an opened output; its write errors are kept and end in outputFinish.
std::FILE* outputStream(OutputFile& file);
// Writes every byte or records the failure; false once anything failed.
bool outputWrite(OutputFile& file, std::string_view bytes);
// Flushes, syncs, closes and renames onto the target. On any failure the target is left as it
// was, the temporary file is removed and the reason is in file.error.
bool outputFinish(OutputFile& file);
// Gives up an output: the temporary file goes, the target stays as it was.
void outputDiscard(OutputFile& file);
// All of the above for one text written at once.
bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& error);
// Writes a file under a name nobody has taken yet: folder/stem + ext, or folder/stem-2 + ext,
// -3, ... (created with O_EXCL, so nothing is ever overwritten). The name taken is in path.
bool writeNewFile(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
                  std::string& path, std::string& error);
// Whether two names lead to the same existing file.
bool sameFile(const std::string& a, const std::string& b);
// Removes every temporary file still open; safe in a signal handler.
void removeOutputTemporaries();
// A standard stream closed when the program started is held by a read-only /dev/null, so no
// file the program opens takes its number (results written into a trace), and a write to it
// fails as it should.
void holdStandardStreams();
