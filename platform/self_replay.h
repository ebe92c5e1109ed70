// SPDX-License-Identifier: GPL-3.0-or-later
// Runs this same program once more as a child, headless, to replay a demo: a record is checked
// by the race its demo replays to, in a process of its own, so nothing of the race on the
// screen is touched.
#pragma once
#include <string>
#include <vector>

// Runs the program's own file with args (stdin, stdout and stderr on /dev/null), in the current
// folder, and waits for it, at most timeoutSeconds. True when it ended with exit code 0; else
// false with why in error.
bool runSelf(const std::vector<std::string>& args, std::string& error, int timeoutSeconds = 120);
// The program runSelf starts instead of the running one's own file: a test of the game's
// procedures, which runs in a test binary, names the program there. Empty: the own file.
void useSelfProgram(const std::string& path);
