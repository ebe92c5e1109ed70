// SPDX-License-Identifier: GPL-3.0-or-later
// consolefont: turns a Linux console font (PSF 1 or 2, gzipped or not, 8 pixels wide and 16
// high) into the C++ glyph table of the window's text screen, at build time.
//   consolefont IN.psf[.gz] OUT.cpp
// Each character byte 0..255 takes the glyph the font's Unicode table gives for the same code
// point (the text screen holds Latin-1 bytes); a byte the font has no glyph for stays blank.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/tool_help.h"

namespace {

constexpr int glyphHeight = 16;
constexpr std::uint32_t noGlyph = 0xFFFFFFFF;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "consolefont: %s\n", message.c_str());
    std::exit(1);
}

// gzread reads a file that is not gzipped as it is.
std::vector<std::uint8_t> readWhole(const char* path) {
    gzFile in = gzopen(path, "rb");
    if (!in) fail(std::string("cannot open ") + path);
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const int n = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n < 0) fail(std::string("cannot read ") + path);
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    gzclose(in);
    return bytes;
}

std::uint32_t word32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Decodes one UTF-8 character of the PSF 2 Unicode table; false at its end marker.
bool nextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end, std::uint32_t& cp) {
    const std::uint8_t lead = b[at++];
    int more = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        more = 2;
    } else {
        cp = lead & 0x07;
        more = 3;
    }
    for (; more > 0 && at < end; --more) cp = (cp << 6) | (b[at++] & 0x3F);
    return true;
}

struct Font {
    std::size_t glyphs = 0;
    std::size_t glyphBytes = 0;
    std::size_t glyphStart = 0;
    std::size_t tableStart = 0;
    bool psf2 = false;
};

Font readHeader(const std::vector<std::uint8_t>& b) {
    Font f;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        const std::uint8_t mode = b[2];
        f.glyphs = (mode & 1) ? 512 : 256;
        f.glyphBytes = b[3];
        f.glyphStart = 4;
        if ((mode & 2) == 0) fail("the font has no Unicode table");
        if (f.glyphBytes != glyphHeight) fail("the font is not 16 pixels high");
    } else if (b.size() >= 32 && word32(b, 0) == 0x864AB572) {
        f.psf2 = true;
        f.glyphStart = word32(b, 8);
        if ((word32(b, 12) & 1) == 0) fail("the font has no Unicode table");
        f.glyphs = word32(b, 16);
        f.glyphBytes = word32(b, 20);
        if (word32(b, 24) != glyphHeight || word32(b, 28) != 8) fail("the font is not 8 x 16 pixels");
    } else {
        fail("not a PSF font");
    }
    f.tableStart = f.glyphStart + f.glyphs * f.glyphBytes;
    if (f.tableStart > b.size()) fail("the font is cut short");
    return f;
}

// For each code point below 256, the glyph the Unicode table gives it (first one wins).
std::array<std::uint32_t, 256> glyphOfCodePoint(const std::vector<std::uint8_t>& b, const Font& f) {
    std::array<std::uint32_t, 256> of{};
    of.fill(noGlyph);
    std::size_t at = f.tableStart;
    for (std::uint32_t glyph = 0; glyph < f.glyphs && at < b.size(); ++glyph) {
        // A sequence marker starts combining sequences, which the text screen never shows.
        bool inSequence = false;
        for (;;) {
            if (at >= b.size()) break;
            std::uint32_t cp = 0;
            if (f.psf2) {
                if (b[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (b[at] == 0xFE) {
                    ++at;
                    inSequence = true;
                    continue;
                }
                nextUtf8(b, at, b.size(), cp);
            } else {
                if (at + 1 >= b.size()) {
                    at = b.size();
                    break;
                }
                cp = std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
                at += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
            }
            if (!inSequence && cp < 256 && of[cp] == noGlyph) of[cp] = glyph;
        }
    }
    return of;
}

}  // namespace

constexpr const char* usage =
    "usage: consolefont IN.psf[.gz] OUT.cpp\n"
    "Turns an 8 x 16 PSF console font into the glyph table of the window's text screen.\n";

int main(int argc, char** argv) {
    answerHelp(argc, argv, usage);
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = readWhole(argv[1]);
    const Font font = readHeader(bytes);
    const std::array<std::uint32_t, 256> of = glyphOfCodePoint(bytes, font);
    for (int c = 32; c < 127; ++c)
        if (of[static_cast<std::size_t>(c)] == noGlyph)
            fail("the font has no glyph for \"" + std::string(1, char(c)) + "\"");

    std::string name = argv[1];
    name = name.substr(name.find_last_of('/') + 1);
    std::string out = "// SPDX-License-Identifier: GPL-3.0-or-later\n// Made by consolefont from " + name +
                      "; do not edit.\n#include \"platform/console_font.h\"\n\n"
                      "const std::array<Glyph, 256> consoleFont = {{\n";
    for (std::size_t c = 0; c < 256; ++c) {
        out += "    {{";
        for (std::size_t row = 0; row < glyphHeight; ++row) {
            unsigned bits = 0;
            // Control bytes and bytes the font lacks are blank: the text screen writes none.
            if (of[c] != noGlyph && c >= 32 && !(c >= 127 && c < 160)) {
                const std::size_t rowBytes = (font.glyphBytes / glyphHeight);
                bits = bytes[font.glyphStart + of[c] * font.glyphBytes + row * rowBytes];
            }
            char cell[8];
            std::snprintf(cell, sizeof cell, "0x%02X", bits);
            out += cell;
            if (row + 1 < glyphHeight) out += ", ";
        }
        out += "}},\n";
    }
    out += "}};\n";
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
