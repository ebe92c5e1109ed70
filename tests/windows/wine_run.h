// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows build's programs run under Wine, in the fresh Wine prefix the test suite makes
// (tests/windows/wine_prefix.sh), beside the Linux build's own programs.
#pragma once
#include <string>
#include <vector>

#include "support/run.h"

// Why the Windows build cannot be tested here (no build-windows, no Wine), or empty.
std::string windowsUnavailable();
// A program of the Windows build by its Linux name: "duorace", "solorace", "duorace-trackc".
std::string windowsProgram(const std::string& name);
// The settings a Wine run needs: its prefix, and no debug chatter on standard error. The
// programs with a window have a prefix of their own, whose desktop is on the X server.
std::vector<std::string> wineEnv(bool window = false);
extern const std::string wineBinary;
// runBinary for a Windows program: wine, the program, args.
ProgramRun runWindows(const std::string& name, const std::vector<std::string>& args, const std::string& input = "",
                      double timeoutSeconds = 60.0, const std::vector<std::string>& env = {},
                      const std::string& dir = "");

#define SKIP_WITHOUT_WINDOWS_BUILD()                                                         \
    do {                                                                                     \
        if (const std::string why = windowsUnavailable(); !why.empty()) GTEST_SKIP() << why; \
    } while (0)
