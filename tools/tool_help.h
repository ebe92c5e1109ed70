// SPDX-License-Identifier: GPL-3.0-or-later
// Every tool answers -h and --help with its usage on stdout and nothing else: no file is
// read or written, whatever the other arguments say.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Ends the program when an argument before "--" asks for help: code 0 when the usage was
// written, 1 when stdout could not take it.
inline void answerHelp(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
        }
    }
}
