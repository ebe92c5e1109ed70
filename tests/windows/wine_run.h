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
// The settings a Wine run needs: its prefix, and no debug chatter on standard error.
std::vector<std::string> wineEnv();

// A Wine prefix of a test's own: for a program with a window (Wine's desktop belongs to the
// first program of a prefix's session and stays on that program's display, or on none, so a
// headless run or another test's X server would take the window away), or for a test that
// puts files into the Windows user's folders. A copy of the suite's prefix that shares the
// files Wine only reads; the registry, which it rewrites, is its own.
class OwnWinePrefix {
public:
    OwnWinePrefix();
    ~OwnWinePrefix();
    OwnWinePrefix(const OwnWinePrefix&) = delete;
    OwnWinePrefix& operator=(const OwnWinePrefix&) = delete;
    // wineEnv for this prefix, with the X server's display when one is given.
    std::vector<std::string> env(const std::string& display = "") const;
    // The Windows user's %APPDATA% in it.
    std::string appData() const;

private:
    std::string path_;
};
extern const std::string wineBinary;
// runBinary for a Windows program: wine, the program, args; env replaces wineEnv when it names
// a WINEPREFIX.
ProgramRun runWindows(const std::string& name, const std::vector<std::string>& args, const std::string& input = "",
                      double timeoutSeconds = 60.0, const std::vector<std::string>& env = {},
                      const std::string& dir = "");

#define SKIP_WITHOUT_WINDOWS_BUILD()                                                         \
    do {                                                                                     \
        if (const std::string why = windowsUnavailable(); !why.empty()) GTEST_SKIP() << why; \
    } while (0)
