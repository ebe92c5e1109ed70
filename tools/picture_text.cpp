// SPDX-License-Identifier: GPL-3.0-or-later
// Text and .ksp forms of square pictures.
#include "tools/picture_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Turns square pictures into text or .ksp bytes and back, and reads and writes whole files for the
// tools. In memory a Picture runs row by row, while .ksp data runs column by column, so decodeKsp
// and encodeKsp swap the two orders. Input from outside is checked by parsePictureText and
// decodeKsp, which return false and fill error; the formatting functions expect a Picture whose
// pixels number size * size. The text file functions go through the binary ones, so line ends pass
// unchanged.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parsePictureText(const std::string& text, Picture& picture, std::string& error) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> rows;
    std::vector<int> lineNumbers;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without this a file with CRLF line ends would fail the width test by one character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(line);
        lineNumbers.push_back(lineNumber);
    }
    // The number of rows sets the size, and each row must then be just as wide, which makes the
    // picture square. Up to here picture is untouched; an error in a later row leaves it partly
    // filled.
    const int size = static_cast<int>(rows.size());
    if (size != 30 && size != 40) {
        error = "a picture has 30 or 40 rows, this one " + std::to_string(size);
        return false;
    }
    picture.size = size;
    picture.pixels.assign(static_cast<std::size_t>(size * size), 0);
    for (int r = 0; r < size; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        const std::string where = "line " + std::to_string(lineNumbers[static_cast<std::size_t>(r)]) + ": ";
        if (static_cast<int>(row.size()) != size) {
            error = where + "row of " + std::to_string(row.size()) + " pixels in a picture " + std::to_string(size) +
                    " wide";
            return false;
        }
        for (int c = 0; c < size; ++c) {
            const int v = hexValue(row[static_cast<std::size_t>(c)]);
            if (v < 0) {
                error = where + "'" + std::string(1, row[static_cast<std::size_t>(c)]) + "' is no colour 0..f";
                return false;
            }
            picture.pixels[static_cast<std::size_t>(r * size + c)] = static_cast<std::uint8_t>(v);
        }
    }
    return true;
}

std::string formatPictureText(const Picture& picture) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int r = 0; r < picture.size; ++r) {
        // The mask keeps the index inside the 16 digits, because decodeKsp takes bytes over
        // without a range check.
        for (int c = 0; c < picture.size; ++c) out += digits[picture.at(c, r) & 15];
        out += '\n';
    }
    return out;
}

bool decodeKsp(const std::vector<std::uint8_t>& bytes, int forcedSize, Picture& picture, std::string& error) {
    int size = forcedSize;
    // 0 stands for no forced size, so only the two standard lengths are accepted.
    if (size == 0) {
        if (bytes.size() == 900)
            size = 30;
        else if (bytes.size() == 1600)
            size = 40;
        else {
            error =
                "a picture file has 900 or 1,600 bytes, this one " + std::to_string(bytes.size()) + " (give the size)";
            return false;
        }
    }
    if (size < 1 || bytes.size() < static_cast<std::size_t>(size * size)) {
        error = "the file is shorter than a " + std::to_string(size) + " x " + std::to_string(size) + " picture";
        return false;
    }
    picture.size = size;
    // With size 30, byte 32 is column 1, row 2 and lands in pixels[2 * 30 + 1], which is 61.
    picture.pixels.assign(static_cast<std::size_t>(size * size), 0);
    // The file runs column by column, each column top to bottom.
    for (int c = 0; c < size; ++c)
        for (int r = 0; r < size; ++r)
            picture.pixels[static_cast<std::size_t>(r * size + c)] = bytes[static_cast<std::size_t>(c * size + r)];
    return true;
}

// The inverse of decodeKsp: pixel 61 of a 30 x 30 picture goes back to byte 32. Colours are not
// checked here; the converter does that before calling.
std::vector<std::uint8_t> encodeKsp(const Picture& picture) {
    const int n = picture.size;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n * n));
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) bytes[static_cast<std::size_t>(c * n + r)] = picture.at(c, r);
    return bytes;
}

Picture rotateClockwise(const Picture& picture, int quarterTurns) {
    Picture out = picture;
    const int n = picture.size;
    // Brings any count into 0..3, negative ones included: 5 gives one turn, -1 gives three, 0
    // returns a plain copy.
    for (int t = 0; t < ((quarterTurns % 4) + 4) % 4; ++t) {
        // Each turn writes to a second picture, as writing in place would overwrite pixels still
        // to be read. With n = 30, the pixel at column 5 of the top row moves to row 5, column 29.
        Picture turned = out;
        // What was the top row becomes the right column.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) turned.pixels[static_cast<std::size_t>(r * n + c)] = out.at(r, n - 1 - c);
        out = turned;
    }
    return out;
}

bool readBinaryFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Replaces what the caller had in bytes; an empty file gives an empty vector and still counts
    // as read.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors, such as a full disk, while they can still be
    // returned; the destructor would swallow them.
    return static_cast<bool>(out.flush());
}

bool readTextFile(const std::string& path, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (!readBinaryFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    return writeBinaryFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
