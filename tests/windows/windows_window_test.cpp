// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program's window under Wine on an X server of the test's own, as from a double
// click: no console, so the dialogue is on the window's text screen. Answers typed there start
// a race, the arrows steer, Esc shows the results; the race recorded there replays on Linux to
// the trace the window traced.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "network/net_processes.h"
#include "support/files.h"
#include "support/run.h"
#include "window/x_capture.h"
#include "window/x_server.h"
#include "windows/wine_run.h"

namespace {

// The program's window, found by its title (Wine's windows carry the Windows process's id).
std::string windowNamed(const std::string& title) {
    const std::string ids = commandOutput("xdotool search --name '^" + title + "$' 2>/dev/null");
    return ids.substr(0, ids.find('\n'));
}

void xdotool(const std::string& args) { std::system(("xdotool " + args + " 2>/dev/null").c_str()); }

// The results at the top of the text screen and the keys line below them: only keys typed from
// then on choose what comes next.
bool keysLineShown(const std::string& window) {
    const std::vector<int> rows = rowExtents(capture(window));
    return rows.size() > 4 && rows[0] == 15 && rows[3] == 15 && rows[4] > 40;
}

}  // namespace

TEST(WindowsWindow, AnswersTypedIntoTheWindowStartARaceTheArrowsSteerAndEscShowsTheResults) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    if (const std::string why = xTestsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    setenv("DISPLAY", XServer::display().c_str(), 1);
    TempDir dir;
    const std::string folder = gameFolder("game");
    const OwnWinePrefix prefix;
    const std::vector<std::string> env = prefix.env(XServer::display());
    Process p(folder, wineBinary, {windowsProgram("duorace"), "--record", "rec.demo", "--trace", "t"}, env);
    std::string window;
    ASSERT_TRUE(waitUntil([&] { return !(window = windowNamed("duorace")).empty() || !p.running(); }, 60)) << p.err();
    ASSERT_FALSE(window.empty()) << p.err();
    const std::string title = "\nduorace: four cars, two players, one split screen\n";
    ASSERT_TRUE(waitUntil([&] { return p.out() == title + "Hrac : (0,1,2)"; }, 60)) << p.out() << p.err();

    xdotool("windowfocus --sync " + window);
    // The weather is taken at its key; the laps question after it, left empty, races until Esc.
    for (const char* answer : {"1", "n", "", "100", "s", ""}) {
        if (*answer) xdotool(std::string("type --delay 20 '") + answer + "'");
        if (std::string(answer) != "s") xdotool("key Return");
    }
    // The race is on once its trace grows; the arrows steer car 1 while it does.
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(folder) > 50; }, 60)) << p.out() << p.err();
    for (int turn = 0; turn < 3; ++turn) {
        const std::size_t before = tracedPasses(folder);
        xdotool("key --delay 40 Left Left Right");
        ASSERT_TRUE(waitUntil([&] { return tracedPasses(folder) > before + 20; }, 60));
    }
    xdotool("key Escape");
    const std::string results = " Prvni hrac : 0\n Druhy hrac : 0\n Pocitac    : 0\n Pocitac    : 0\n";
    ASSERT_TRUE(waitUntil([&] { return p.out().find(results) != std::string::npos; }, 60)) << p.out() << p.err();
    EXPECT_EQ(p.out(), title + "Hrac : (0,1,2)Zluta sipka (a/n)load : (  Zadejte trat(e,b,beach,zakl,osm,..)" +
                           "Speed : Pocasi (s,w,o,c)" + results);
    // Esc on the results ends the program, as on Linux.
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(window); }, 60));
    xdotool("windowfocus --sync " + window);
    xdotool("key Escape");
    EXPECT_EQ(p.finish(60), 0) << p.err();
    EXPECT_EQ(p.err(), "");

    const std::string demo = readText(folder + "/rec.demo");
    EXPECT_NE(demo.find(" 0 75\n"), std::string::npos) << demo;
    EXPECT_NE(demo.find(" 0 77\n"), std::string::npos) << demo;
    const ProgramRun replay =
        runBinary(duoraceBinary, {"--headless", "--replay", "rec.demo", "--trace", "replayed"}, "", 60, {}, folder);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(readText(folder + "/replayed") == readText(folder + "/t"));
}

// Ctrl+C reaches a Windows program as a console control event (Wine turns SIGINT into one):
// the race ends as Esc ends it, with the results, and the program with the Linux code 130.
TEST(WindowsWindow, CtrlCEndsTheRaceAsEscWithTheResultsAndCode130) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    if (const std::string why = xTestsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    setenv("DISPLAY", XServer::display().c_str(), 1);
    TempDir dir;
    const std::string folder = gameFolder("game");
    const OwnWinePrefix prefix;
    const std::vector<std::string> env = prefix.env(XServer::display());
    Process p(folder, wineBinary,
              {windowsProgram("duorace"), "--players", "0", "--arrow", "n", "--track", "zakl", "--speed", "150",
               "--weather", "s", "--laps", "0", "--trace", "t"},
              env);
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(folder) > 50 || !p.running(); }, 60)) << p.err();
    ASSERT_TRUE(p.running()) << p.err();
    ::kill(p.pid(), SIGINT);
    EXPECT_EQ(p.finish(60), 130) << p.err();
    EXPECT_NE(p.out().find(" Prvni hrac : 0\n Druhy hrac : 0\n Pocitac    : 0\n Pocitac    : 0\n"), std::string::npos)
        << p.out();
    EXPECT_FALSE(readText(folder + "/t").empty());
}

// Explorer starts a console program with a console of its own, as wineconsole does here: alone on
// it, the program closes it and asks its questions in the window instead.
TEST(WindowsWindow, StartedWithAConsoleOfItsOwnAsByADoubleClickTheDialogueIsInTheWindow) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    if (const std::string why = xTestsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    setenv("DISPLAY", XServer::display().c_str(), 1);
    TempDir dir;
    const std::string folder = gameFolder("game");
    const OwnWinePrefix prefix;
    std::string program = "Z:" + windowsProgram("duorace");
    std::replace(program.begin(), program.end(), '/', '\\');
    Process p(folder, wineBinary, {"wineconsole", program, "--record", "rec.demo", "--trace", "t"},
              prefix.env(XServer::display()));
    // The game's window, and no console window beside it.
    std::string window;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string all = commandOutput("xdotool search --onlyvisible --name . 2>/dev/null");
            window = windowNamed("duorace");
            return (!window.empty() && all == window + "\n") || !p.running();
        },
        60))
        << commandOutput("xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null");
    ASSERT_FALSE(window.empty());
    xdotool("windowfocus --sync " + window);
    // The weather is taken at its key; the laps question after it, left empty, races until Esc.
    for (const char* answer : {"1", "n", "", "100", "s", ""}) {
        if (*answer) xdotool(std::string("type --delay 20 '") + answer + "'");
        if (std::string(answer) != "s") xdotool("key Return");
    }
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(folder) > 50; }, 60));
    xdotool("key Escape");
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(window); }, 60));
    xdotool("windowfocus --sync " + window);
    xdotool("key Escape");
    EXPECT_EQ(p.finish(60), 0);
    EXPECT_NE(readText(folder + "/rec.demo").find("answer 1\nanswer n\nanswer \nanswer 100\nanswer s\n"),
              std::string::npos)
        << readText(folder + "/rec.demo");
}
