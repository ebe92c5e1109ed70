// SPDX-License-Identifier: GPL-3.0-or-later
// kspconvert: the picture converter for artists and for the data build.
//   kspconvert ksp2png IN.ksp OUT.png [--size N] [--scale S]
//   kspconvert png2ksp IN.png OUT.ksp
//   kspconvert text2ksp IN.txt OUT.ksp [--turn Q]   (Q quarter turns clockwise)
//   kspconvert ksp2text IN.ksp OUT.txt [--size N]
//   kspconvert text2png IN.txt OUT.png [--scale S]
//   kspconvert png2text IN.png OUT.txt [--scale S]
// A PNG written with --scale S is read back with the same --scale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/png_file.h"
#include "tools/picture_text.h"
#include "tools/tool_help.h"

namespace {

// Converts one square picture between PNG, .ksp and text, in the direction the first argument
// names. main checks the options, a load function reads the input into a Picture, and the result
// is written as PNG, as text, or through saveKsp, with a turn in between for text2ksp. The load
// functions hand back a complete Picture or end the program, so their callers test nothing.
// Trouble with a file or its contents exits with 1, a wrong command line with 2.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "duorace-kspconvert: %s\n", message.c_str());
    std::exit(1);
}

constexpr const char* usageText =
    "usage: duorace-kspconvert ksp2png IN.ksp OUT.png [--size N] [--scale S]\n"
    "       duorace-kspconvert png2ksp IN.png OUT.ksp\n"
    "       duorace-kspconvert text2ksp IN.txt OUT.ksp [--turn Q]\n"
    "       duorace-kspconvert ksp2text IN.ksp OUT.txt [--size N]\n"
    "       duorace-kspconvert text2png IN.txt OUT.png [--scale S]\n"
    "       duorace-kspconvert png2text IN.png OUT.txt [--scale S]\n"
    "A .ksp holds one colour byte (0..15) a pixel, column by column; 900 bytes are\n"
    "a 30 x 30 car, 1,600 bytes a 40 x 40 tile. Text pictures hold one hex digit a\n"
    "pixel, rows from the top. --turn turns the picture clockwise Q quarter turns;\n"
    "--scale S writes each pixel as S x S, and reads one pixel from each S x S block.\n";

[[noreturn]] void usage() {
    std::fputs(usageText, stderr);
    std::exit(2);
}

// A size of 0 lets decodeKsp take the size from the file length; another value forces that size.
Picture loadKsp(const std::string& path, int size) {
    std::vector<std::uint8_t> bytes;
    if (!readBinaryFile(path, bytes)) fail("cannot read " + path);
    Picture p;
    std::string error;
    if (!decodeKsp(bytes, size, p, error)) fail(path + ": " + error);
    return p;
}

Picture loadText(const std::string& path) {
    std::string text, error;
    if (!readTextFile(path, text)) fail("cannot read " + path);
    Picture p;
    if (!parsePictureText(text, p, error)) fail(path + ": " + error);
    return p;
}

Picture loadPngPicture(const std::string& path, int scale) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    if (!readPng(path, w, h, pixels, error)) fail(path + ": " + error);
    // main has already limited scale to 1..64, so the remainder cannot divide by zero. With
    // --scale 8 a 240 x 240 PNG becomes 30 x 30, while 244 x 244 leaves a remainder of 4 and is
    // refused.
    if (w != h || w % scale != 0)
        fail(path + ": a picture is square and a whole number of " + std::to_string(scale) +
             "-pixel blocks, this one is " + std::to_string(w) + " x " + std::to_string(h));
    Picture p;
    p.size = w / scale;
    if (p.size != 30 && p.size != 40)
        fail(path + ": " + std::to_string(p.size) + " x " + std::to_string(p.size) +
             " pixels; the game's pictures are 30 x 30 (cars) or 40 x 40 (tiles); give --scale for an enlarged PNG");
    // Takes the top left pixel of each block and does not compare the rest. For r = 1, c = 2 in a
    // PNG 240 wide at scale 8 the index is 1 * 8 * 240 + 2 * 8 = 1936.
    for (int r = 0; r < p.size; ++r)
        for (int c = 0; c < p.size; ++c)
            p.pixels.push_back(pixels[static_cast<std::size_t>(r * scale * w + c * scale)]);
    return p;
}

// The colours are checked before the file is opened, so a bad one leaves an existing output file
// as it was. Text input cannot fail here, since a hex digit gives at most 15.
void saveKsp(const std::string& path, const Picture& p) {
    for (std::uint8_t v : p.pixels)
        if (v > 15) fail(path + ": colour " + std::to_string(v) + " outside 0..15");
    if (!writeBinaryFile(path, encodeKsp(p))) fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the argument count test: with --help alone argc is 2, and usage() would
    // write to stderr and exit with 2.
    answerHelp(argc, argv, usageText);
    if (argc < 4) usage();
    const std::string mode = argv[1], in = argv[2], out = argv[3];
    int size = 0, scale = 1, turn = 0;
    // Options are pairs of name and value after the three fixed arguments; the ++i below steps
    // over the value.
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) usage();
        const int v = std::atoi(argv[++i]);
        if (a == "--size")
            size = v;
        else if (a == "--scale")
            scale = v;
        else if (a == "--turn")
            turn = v;
        else
            usage();
    }
    // Has to run before the modes, because loadPngPicture divides by scale. atoi gives 0 for a
    // word without a number, so "--scale x" ends here too. turn needs no limit, as rotateClockwise
    // reduces it to 0..3.
    if (scale < 1 || scale > 64 || size < 0 || size > 400) usage();
    if (mode == "ksp2png") {
        const Picture p = loadKsp(in, size);
        if (!writePng(out, p.size, p.size, p.pixels.data(), scale, scale)) fail("cannot write " + out);
    } else if (mode == "png2ksp") {
        saveKsp(out, loadPngPicture(in, scale));
    } else if (mode == "text2ksp") {
        saveKsp(out, rotateClockwise(loadText(in), turn));
    } else if (mode == "ksp2text") {
        if (!writeTextFile(out, formatPictureText(loadKsp(in, size)))) fail("cannot write " + out);
    } else if (mode == "text2png") {
        const Picture p = loadText(in);
        if (!writePng(out, p.size, p.size, p.pixels.data(), scale, scale)) fail("cannot write " + out);
    } else if (mode == "png2text") {
        if (!writeTextFile(out, formatPictureText(loadPngPicture(in, scale)))) fail("cannot write " + out);
    } else {
        usage();
    }
    return 0;
}
