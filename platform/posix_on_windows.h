// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows build gives every file it compiles (cmake/windows_build.cmake): the POSIX
// calls of Windows' C library that are there only on request (localtime_r), and the POSIX
// open() flags the game passes that it lacks. A file there is never a FIFO or
// a terminal to be waited for, so O_NONBLOCK and O_NOCTTY ask for nothing; every file the game
// opens asks for O_CLOEXEC, which on Windows is also where binary mode goes, so no byte of a
// track, a demo or a picture is taken for a line end.
#pragma once
#ifdef _WIN32
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif
// The values of <fcntl.h>, which is not included here: it would bring a global open() into
// files that have an open() of their own.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC (0x0080 /* _O_NOINHERIT */ | 0x8000 /* _O_BINARY */)
#endif
#endif
