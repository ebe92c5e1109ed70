// SPDX-License-Identifier: GPL-3.0-or-later
// The files the programs write on request (--record, --screenshot, --trace): written whole
// through a temporary file and a rename, so a failed run leaves no file and no part of one,
// and a file already there stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace {

// Each of the two failures is tried with both programs, four runs in all, each in a fresh folder,
// so nothing left by one run can hide or cause a failure in the next.
TEST(OutputFiles, AFailedRunLeavesTheOldFilesAsTheyWere) {
    struct Case {
        const char* what;
        const char* removeFile;  // what makes the run fail
        int exitCode;
    };
    const Case cases[] = {{"a missing picture", "car12.ksp", 2}, {"a missing default track", "zakl.ort", 1}};
    for (const Case& c : cases) {
        for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
            SCOPED_TRACE(std::string(c.what) + ", " + binary);
            TempDir dir;
            writeRaceFiles();
            // The file must go before the listing below is taken; otherwise its absence would show
            // up as a difference made by the run.
            std::remove(c.removeFile);
            writeText("d.demo", raceDemo(""));
            writeText("r.demo", "old demo\n");
            writeText("s.png", "old picture");
            const std::vector<std::string> before = directoryNames();
            const ProgramRun run = runBinary(
                binary, {"--headless", "--replay", "d.demo", "--record", "r.demo", "--screenshot", "s.png"}, "", 10.0);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_EQ(directoryNames(), before);
            // The listing compares names only, so a file overwritten in place would pass it; the
            // contents are therefore compared as well.
            EXPECT_EQ(readText("r.demo"), "old demo\n");
            EXPECT_EQ(readText("s.png"), "old picture");
        }
    }
}

TEST(OutputFiles, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    const char* const flags[] = {"--record", "--screenshot", "--trace"};
    // One flag per run, so a failure belongs to that output alone. The equal listing at the end
    // also shows that the missing parent folder "no" was not created.
    for (const char* flag : flags) {
        SCOPED_TRACE(flag);
        TempDir dir;
        writeRaceFiles();
        writeText("d.demo", raceDemo(""));
        const std::vector<std::string> before = directoryNames();
        const ProgramRun run =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", flag, "no/such/dir/f"}, "", 10.0);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("no/such/dir/f"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(directoryNames(), before);
    }
}

TEST(OutputFiles, ASuccessfulRunReplacesThemWholeAndLeavesNoTemporaryFile) {
    for (const char* binary : {DUORACE_BINARY, SOLORACE_BINARY}) {
        SCOPED_TRACE(binary);
        TempDir dir;
        writeRaceFiles();
        writeText("d.demo", raceDemo(""));
        // Only the recording has an older file to replace; the screenshot and the trace are new
        // names.
        writeText("r.demo", "old demo\n");
        const ProgramRun first = runBinary(
            binary,
            {"--headless", "--replay", "d.demo", "--record", "r.demo", "--screenshot", "s.png", "--trace", "t1.txt"},
            "", 10.0);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        std::vector<std::string> names = directoryNames();
        const std::vector<std::string> expected = {"d.demo", "r.demo", "s.png", "t1.txt"};
        // The size test comes first because `size() - 4` is unsigned: for a two-letter name it
        // would wrap to a huge position and `substr` would throw.
        names.erase(
            std::remove_if(names.begin(), names.end(),
                           [](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".ksp"; }),
            names.end());
        names.erase(std::remove(names.begin(), names.end(), "zakl.ort"), names.end());
        // Vector equality includes the order, so this relies on the names coming back sorted, as
        // `expected` is written.
        EXPECT_EQ(names, expected);
        // The recording replays to the same race.
        const ProgramRun again = runBinary(binary, {"--headless", "--replay", "r.demo", "--trace", "t2.txt"}, "", 10.0);
        // Exit code 0 also proves the old text is gone, since "old demo" is no valid header. The
        // second trace has its own name, so the first survives for the comparison.
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(readFile("t2.txt"), readFile("t1.txt"));
        EXPECT_EQ(again.out, first.out);
    }
}

}  // namespace
