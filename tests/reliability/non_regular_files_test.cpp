// SPDX-License-Identifier: GPL-3.0-or-later
// Tracks and pictures that are not regular files (a FIFO, a device, a folder) are treated as
// a folder of that name always was: not found, and never waited for. A typed track is skipped
// with its line on stderr; a picture is run-time error 2; a regular file of the name in the
// player's own folder is taken instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

enum class Node { fifo, device, folder };

void makeNode(Node node, const std::string& name) {
    if (node == Node::fifo) {
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    if (node == Node::device) fs::create_symlink("/dev/zero", name);
    if (node == Node::folder) fs::create_directory(name);
}

const char* nodeName(Node node) {
    return node == Node::fifo ? "a FIFO" : node == Node::device ? "/dev/zero" : "a folder";
}

// XDG_DATA_HOME for the programs started, a folder of this test's own.
struct PlayerFolder {
    explicit PlayerFolder(const std::string& path) {
        fs::create_directories(path + "/duorace");
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~PlayerFolder() { ::unsetenv("XDG_DATA_HOME"); }
};

TEST(NonRegularFiles, ATypedTrackThatIsNoRegularFileIsSkipped) {
    for (const Node node : {Node::fifo, Node::device, Node::folder}) {
        SCOPED_TRACE(nodeName(node));
        TempDir dir;
        writeRaceFiles();
        makeNode(node, "named.ort");
        writeText("d.demo", raceDemo("named"));
        const ProgramRun run =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 3.0);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "duorace: named.ort: not found; racing on the default track\n");
        EXPECT_EQ(firstPassCars("t.txt"), defaultPlacement);
    }
}

TEST(NonRegularFiles, APictureThatIsNoRegularFileIsRuntimeErrorTwo) {
    for (const Node node : {Node::fifo, Node::device, Node::folder}) {
        for (const char* picture : {"sroad.ksp", "car0.ksp"}) {
            SCOPED_TRACE(std::string(nodeName(node)) + " as " + picture);
            TempDir dir;
            writeRaceFiles();
            fs::remove(picture);
            makeNode(node, picture);
            writeText("d.demo", raceDemo(""));
            const ProgramRun run = runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo"}, "", 3.0);
            ASSERT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(run.err.find("Runtime error 2 at opening \"" + std::string(picture) + "\""), std::string::npos)
                << run.err;

            // The same name in the player's own folder, a regular file there, is the one taken.
            PlayerFolder own(dir.path() + "/own");
            fs::copy_file(std::string(DUORACE_BUILD_DIR) + "/gamedata/" + picture,
                          "own/duorace/" + std::string(picture));
            const ProgramRun taken = runBinary(DUORACE_BINARY, {"--headless", "--replay", "d.demo"}, "", 3.0);
            ASSERT_FALSE(taken.timedOut);
            EXPECT_EQ(taken.exitCode, 0) << taken.err;
        }
    }
}

}  // namespace
