// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder of the program's own for the files of one child run.
#pragma once
#include <string>

// Makes a new, empty folder named for `name` ("duorace-ghost") in the temporary folder
// (TMPDIR when it is an absolute path, else /tmp; on Windows the user's temporary folder).
// Its path, or "" when none can be made. The caller removes it.
std::string makeScratchFolder(const std::string& name);
