// SPDX-License-Identifier: GPL-3.0-or-later
// Every tool, installed or not, answers -h and --help with its usage on stdout and writes no
// file, whatever else its command line says; without arguments it shows the usage on stderr.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run.h"

namespace {

std::vector<std::string> tools() {
    std::vector<std::string> all;
    std::istringstream list(DUORACE_TOOLS);
    for (std::string path; std::getline(list, path, ':');) all.push_back(path);
    return all;
}

}  // namespace

TEST(ToolHelp, HelpIsPrintedAndNothingIsWritten) {
    ASSERT_GE(tools().size(), 7u);
    for (const std::string& tool : tools()) {
        SCOPED_TRACE(tool);
        const std::string name = std::filesystem::path(tool).filename().string();
        const std::vector<std::vector<std::string>> asks = {
            {"--help"}, {"-h"}, {"out", "--help"}, {"text2ksp", "in.txt", "-h", "out.ksp"}};
        for (const auto& args : asks) {
            SCOPED_TRACE(args.size());
            TempDir dir;
            const ProgramRun r = runBinary(tool, args, "", 20);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out.rfind("usage: " + name + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        }
        const ProgramRun bare = runBinary(tool, {}, "", 20);
        EXPECT_NE(bare.exitCode, 0);
        EXPECT_EQ(bare.out, "");
        EXPECT_NE(bare.err.find("usage: " + name), std::string::npos) << bare.err;
        const ProgramRun full = runBinary("/bin/sh", {"-c", "\"$0\" --help >/dev/full", tool});
        EXPECT_NE(full.exitCode, 0);
    }
}
