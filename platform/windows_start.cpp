// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every Windows program (cmake/windows_build.cmake): before main, the standard
// streams are put into binary mode, so what the programs print and read is byte for byte what
// the Linux programs print and read, with no carriage return added before a line end.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {
[[gnu::constructor]] void binaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
}  // namespace
