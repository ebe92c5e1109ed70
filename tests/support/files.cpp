// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary folder and the file helpers.
#include "support/files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Moves the test into a fresh folder under the system's temporary one. The helpers below take
// names relative to the working folder, so what a test writes lands there and goes with it.
TempDir::TempDir() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "duorace-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer with a closing NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    std::filesystem::current_path(path_);
}

// Leaves the folder before deleting it. The error_code overloads keep a failure from throwing out
// of a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& name, const std::string& text) {
    const std::filesystem::path path(name);
    std::error_code ec;
    // A bare file name has no parent path, so no folder is made for it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        names.push_back(e.path().filename().string());
    // The directory iterator promises no order; sorting lets two listings be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}
