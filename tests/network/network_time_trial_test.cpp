// SPDX-License-Identifier: GPL-3.0-or-later
// A time trial over the network: the host's --time-trial and laps reach the guest with its
// set-up, the two players' cars race alone until one completes the laps, both sides write the
// same lap times, and each side keeps the record of its own car in its own records folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "network/net_processes.h"
#include "support/files.h"
#include "support/fixtures.h"

namespace {

// A track whose start cells 1 and 2 are checkpoints too, each a cell of road among trees: a car
// standing there counts a lap in every turn, so the laps come without a key.
void writeLapCellTrack(const std::string& path) {
    Track t = uniformTrack(10);
    t.grid[30][20] = 0;
    t.grid[30][22] = 0;
    t.startCells[1] = {30, 20, 2};
    t.startCells[2] = {30, 22, 2};
    t.startCells[3] = {27, 20, 2};
    t.startCells[4] = {27, 22, 2};
    t.checkpoints[1] = {30, 20};
    t.checkpoints[2] = {30, 22};
    t.waypoints[1] = {30, 20};
    t.waypoints[2] = {30, 22};
    t.waypointCount = 2;
    writeTrack(path, t);
}

// Neither side steers: the trees hold both cars on their lap cells.
std::string demo(const std::string& track, int esc) { return demoText(5, 9, track, 3, {{esc, "27"}}); }

}  // namespace

TEST(NetworkTimeTrial, TheTwoPlayersCarsRaceAloneAndEachSideKeepsItsOwnRecord) {
    TempDir dir;
    const std::string host = gameFolder("host");
    const std::string guest = gameFolder("guest");
    writeLapCellTrack(host + "/cell.ort");
    writeLapCellTrack(guest + "/cell.ort");
    writeFileText(host + "/h.demo", demo("cell", 5000));
    writeFileText(guest + "/g.demo", demo("ignored", 5000));
    const std::string data = std::filesystem::absolute(".").string();
    Process h(host, duoraceBinary,
              {"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", "--times", "times", "--time-trial",
               "--laps", "3", "--net-delay=1000"},
              {"XDG_DATA_HOME=" + data + "/host-data"});
    const int port = h.port(true, 5);
    ASSERT_GT(port, 0) << h.err();
    Process g(guest, duoraceBinary,
              {"--join", "127.0.0.1:" + std::to_string(port), "--headless", "--replay", "g.demo", "--trace", "t",
               "--times", "times", "--net-delay=1000"},
              {"XDG_DATA_HOME=" + data + "/guest-data"});
    ASSERT_EQ(g.finish(60), 0) << g.err() << h.err();
    ASSERT_EQ(h.finish(20), 0) << h.err();
    const std::string trace = fileText(host + "/t");
    EXPECT_EQ(fileText(guest + "/t"), trace);
    // At Speed 3 a car turns in passes 4, 7 and 10: its third lap ends the race there.
    EXPECT_EQ(lineCount(host + "/t"), 10u);
    EXPECT_NE(trace.find("\n10 "), std::string::npos);
    for (const std::string& line : linesOf(trace)) EXPECT_NE(line.find(" -1000,-1000,"), std::string::npos) << line;
    const std::string times = fileText(host + "/times");
    EXPECT_EQ(fileText(guest + "/times"), times);
    EXPECT_EQ(linesOf(times).size(), 6u) << times;
    EXPECT_NE(h.out().find(" Time trial, 3 laps"), std::string::npos) << h.out();
    // The host keeps car 1's total, the guest car 2's, each checked by its own replay.
    const auto totalOf = [](const std::string& folder) {
        for (const auto& e : std::filesystem::directory_iterator(folder + "/duorace/records"))
            if (e.path().extension() == ".total") return fileText(e.path().string());
        return std::string();
    };
    EXPECT_NE(totalOf(data + "/host-data").find("\ncar 1\n"), std::string::npos) << h.err();
    EXPECT_NE(totalOf(data + "/guest-data").find("\ncar 2\n"), std::string::npos) << g.err();
}

TEST(NetworkTimeTrial, LapsWithoutATimeTrialAreStillForOneMachine) {
    TempDir dir;
    const std::string host = gameFolder("host");
    writeFileText(host + "/h.demo", demo("zakl", 100));
    Process h(host, duoraceBinary, {"--host", "0", "--headless", "--replay", "h.demo", "--laps", "3"});
    EXPECT_EQ(h.finish(20), 2) << h.err();
    EXPECT_NE(h.err().find("--laps is for a race on one machine"), std::string::npos) << h.err();
}
