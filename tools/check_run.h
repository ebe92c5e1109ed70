// SPDX-License-Identifier: GPL-3.0-or-later
// How the track checker races a track in the programs: a fresh folder to race in, and one
// program run there with its output in a log.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A new empty folder for one check; empty when none can be made.
std::filesystem::path makeCheckFolder();
// Runs program with args in dir, its standard output and error into dir/log. The exit code,
// -1 when it ended otherwise; false when it could not be started at all.
bool runInFolder(const std::string& program, const std::filesystem::path& dir, const std::vector<std::string>& args,
                 const std::string& log, int& exitCode);
// The checker's own folder when duorace stands in it (an installed game), else empty.
std::filesystem::path programsBesideChecker();
