// SPDX-License-Identifier: GPL-3.0-or-later
// Every message that quotes what a user gave (a flag, a file name, a demo's line, a track
// name) shows its control bytes escaped, so a hostile file cannot clear the screen or set the
// terminal's title through the program's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

const std::string hostile = "\x1b[2J\x1b]0;owned\x07";
const std::string shown = "\\x1b[2J\\x1b]0;owned\\x07";

TEST(Messages, QuotedInputShowsItsControlBytesEscaped) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string demo;  // written as d.demo when not empty
        int exitCode;
    };
    const std::string head = "demo 1\nseeds 1 2\n";
    const Case cases[] = {
        {"an unknown demo record", {"--headless", "--replay", "d.demo"}, head + hostile + " 1\nkeys 1 27\n", 2},
        {"a demo that cannot be opened", {"--headless", "--replay", hostile + ".demo"}, "", 2},
        {"an output in a missing folder",
         {"--headless", "--replay", "d.demo", "--record", hostile + "/r"},
         raceDemo(""),
         2},
        {"an unknown flag", {"--" + hostile}, "", 2},
        {"an unexpected argument", {hostile}, "", 2},
        {"a typed track name with no file", {"--headless", "--replay", "d.demo"}, raceDemo(hostile), 0},
        {"a typed track that is too short", {"--headless", "--replay", "d.demo"}, raceDemo("short" + hostile), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        writeText("short" + hostile + ".ort", "tiny");
        if (!c.demo.empty()) writeText("d.demo", c.demo);
        const ProgramRun run = runBinary(DUORACE_BINARY, c.args, "", 10.0);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
        for (const char ch : run.err) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 || ch == '\n') << run.err;
    }
}

}  // namespace
