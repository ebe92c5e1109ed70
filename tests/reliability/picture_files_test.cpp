// SPDX-License-Identifier: GPL-3.0-or-later
// Bad picture files given to the real programs: a missing one ends the program with run-time
// error 2, a short one with 100, and a byte above 15 shows its low four bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_file.h"
#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

void writeDemo(const std::string& name, const std::string& text) {
    writeFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(PictureFiles, MissingOrShortFileEndsTheProgramThroughTheRuntimeErrorReport) {
    struct Case {
        const char* file;
        int bytes;  // -1: no file
        int exitCode;
    };
    const Case cases[] = {
        {"sroad.ksp", -1, 2},    {"swater1.ksp", -1, 2}, {"car16.ksp", -1, 2},
        {"car0.ksp", -1, 2},     {"sroad.ksp", 0, 100},  {"sjump.ksp", 1599, 100},
        {"car14.ksp", 899, 100}, {"sroad.ksp", 2000, 0}, {"car06.ksp", 901, 0},
    };
    for (const Case& c : cases) {
        for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
            SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes) + " bytes, " + binary);
            TempDir dir;
            writeRaceFiles();
            std::remove(c.file);
            if (c.bytes >= 0) writeFile(c.file, std::vector<std::uint8_t>(static_cast<std::size_t>(c.bytes), 2));
            writeDemo("d.demo", raceDemo(""));
            const std::vector<std::string> before = directoryNames();
            const ProgramRun run = runBinary(
                binary, {"--headless", "--replay", "d.demo", "--record", "r.demo", "--screenshot", "s.png"}, "", 10.0);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            if (c.exitCode == 0) {
                EXPECT_EQ(run.err, "");
                continue;
            }
            EXPECT_NE(run.err.find("Runtime error " + std::to_string(c.exitCode)), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find("Prvni hrac"), std::string::npos);
            // Neither the demo nor the screenshot of a failed run is left behind, not even in part.
            EXPECT_EQ(directoryNames(), before);
        }
    }
}

TEST(PictureFiles, AByteAboveFifteenShowsItsLowFourBits) {
    // Every byte of the road tile has low bits 9 under high bits 0..15; every byte of the
    // first player's north picture low bits 12.
    std::vector<std::uint8_t> road(1600);
    for (std::size_t k = 0; k < road.size(); ++k) road[k] = static_cast<std::uint8_t>(((k % 16) << 4) | 9);
    std::vector<std::uint8_t> car(900);
    for (std::size_t k = 0; k < car.size(); ++k) car[k] = static_cast<std::uint8_t>(((k % 16) << 4) | 12);
    struct Case {
        const char* binary;
        bool carStagingVisible;  // the car pictures stay visible below the views of duorace
    };
    for (const Case& c : {Case{DUORACE_BINARY, true}, Case{SOLORACE_BINARY, false}}) {
        SCOPED_TRACE(c.binary);
        TempDir dir;
        writeRaceFiles();
        writeFile("sroad.ksp", road);
        writeFile("car0.ksp", car);
        writeDemo("d.demo", raceDemo(""));
        const ProgramRun run =
            runBinary(c.binary, {"--headless", "--replay", "d.demo", "--screenshot", "s.png"}, "", 10.0);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(readPng("s.png", width, height, pixels, error)) << error;
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
        // The top-left cell of the (first) view shows grid cell 50,50 or 50,51: road, no car.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y) ASSERT_EQ(at(x, y), 9) << x << "," << y;
        if (c.carStagingVisible) {
            for (int x = 0; x < 30; ++x)
                for (int y = 300; y < 330; ++y) ASSERT_EQ(at(x, y), 12) << x << "," << y;
        }
    }
}

}  // namespace
