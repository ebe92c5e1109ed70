// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary working folder and plain file helpers for tests, benchmarks and fuzz targets.
// No game code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Creates a fresh folder, makes it the working folder, and removes it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& name);
// Writes the file whole, making its folder first when there is none.
void writeText(const std::string& name, const std::string& text);
// The whole file, or an empty string when it cannot be read.
std::string readText(const std::string& name);
// The lines of a text, each without its line end.
std::vector<std::string> linesOf(const std::string& text);
// The names in the working folder, sorted.
std::vector<std::string> directoryNames();
