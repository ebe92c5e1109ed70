// SPDX-License-Identifier: GPL-3.0-or-later
// A network race between the Windows program under Wine and the Linux program on 127.0.0.1,
// each side hosting once: both sides trace the race a Linux pair traces with the same demos.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/net_processes.h"
#include "support/files.h"
#include "windows/wine_run.h"

namespace {

// Given to both programs in each race, the Linux pair's included, so the races compared differ in
// the programs and not in this flag.
const std::string netDelay = "--net-delay=1000";

// The host's 27 (Esc) comes at 2000 and the guest's only at 4000, so the host's key is the earlier
// end. The test wants more than 1900 trace lines, so an earlier 27 here could break that check.
std::string hostDemo() {
    return demoText(16838, 424304, "b", 10,
                    {{40, "0 75"}, {300, "0 75 0 75"}, {420, "0 77"}, {1200, "0 75"}, {1600, "0 77"}, {2000, "27"}});
}

std::string guestDemo() {
    return demoText(1, 2, "ignored", 0,
                    {{10, "0 77"}, {250, "0 77"}, {900, "0 75"}, {1300, "0 77 0 77"}, {4000, "27"}});
}

struct Side {
    std::string binary;
    std::vector<std::string> before;  // the program itself, for wine
    std::vector<std::string> env;
};

Side linuxSide() { return {duoraceBinary, {}, {}}; }
Side windowsSide() { return {wineBinary, {windowsProgram("duorace")}, wineEnv()}; }

// Puts what wine needs ahead of the program's own flags: {"--join", ...} becomes {the Windows
// program, "--join", ...}. For a Linux side `before` is empty and the flags stay as they are.
std::vector<std::string> with(const Side& side, std::vector<std::string> args) {
    args.insert(args.begin(), side.before.begin(), side.before.end());
    return args;
}

struct Traces {
    std::string host, guest, hostOut, guestOut;
    int hostExit = -1, guestExit = -1;
};

// Runs one whole race in folders of its own under `name`, so several races can share a test's
// folder. The host has to be up first, since the guest's --join needs the port it reports.
Traces race(const std::string& name, const Side& hostSide, const Side& guestSide) {
    // The guest has no b.ort: the host's track reaches it over the network.
    const std::string host = gameFolder(name + "/host"), guest = gameFolder(name + "/guest", {"b.ort"});
    writeFileText(host + "/h.demo", hostDemo());
    writeFileText(guest + "/g.demo", guestDemo());
    Process h(host, hostSide.binary,
              with(hostSide, {"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", netDelay}),
              hostSide.env);
    const int port = h.port(true, 60);
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_GT(port, 0) << h.err();
    Process g(guest, guestSide.binary,
              with(guestSide, {"--join", "127.0.0.1:" + std::to_string(port), "--headless", "--replay", "g.demo",
                               "--trace", "t", netDelay}),
              guestSide.env);
    Traces t;
    // Both programs are waited for before any trace is read, as a running one may not have written
    // all of it.
    t.guestExit = g.finish(120);
    t.hostExit = h.finish(30);
    t.host = fileText(host + "/t");
    t.guest = fileText(guest + "/t");
    t.hostOut = h.out() + h.err();
    t.guestOut = g.out() + g.err();
    return t;
}

}  // namespace

TEST(WindowsNetwork, AWindowsAndALinuxProgramRaceTheSameRaceEitherWayRound) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    TempDir dir;
    const Traces linuxPair = race("linux", linuxSide(), linuxSide());
    ASSERT_EQ(linuxPair.hostExit, 0) << linuxPair.hostOut << linuxPair.guestOut;
    // Equal but empty traces would satisfy the comparisons below, so the reference must hold a
    // race of real length.
    ASSERT_GT(lineCount(dir.path() + "/linux/host/t"), 1900u);
    const struct {
        const char* name;
        Side host, guest;
    } cases[] = {{"windows-hosts", windowsSide(), linuxSide()}, {"linux-hosts", linuxSide(), windowsSide()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Traces t = race(c.name, c.host, c.guest);
        ASSERT_EQ(t.hostExit, 0) << t.hostOut << t.guestOut;
        ASSERT_EQ(t.guestExit, 0) << t.hostOut << t.guestOut;
        // EXPECT_TRUE on the comparison keeps a failure from printing two whole traces.
        EXPECT_TRUE(t.host == t.guest);
        EXPECT_TRUE(t.host == linuxPair.host);
    }
}
