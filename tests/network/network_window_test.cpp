// SPDX-License-Identifier: GPL-3.0-or-later
// Network races in windows: a host and a guest on the test's own X server, each with the
// console on its window's text screen, the keys typed into each window with xdotool, on
// 127.0.0.1. Each window's arrows steer that side's car, the same on both sides; R after the
// results on one side races again on both, and a spectator watches that race too; Esc on one
// side ends both, and the spectator's view. What the host's window brings while the host waits
// for the guest's keys (the guest stopped) reaches the guest through the race as well.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "network/net_processes.h"
#include "support/fixtures.h"
#include "support/run.h"
#include "window/x_capture.h"
#include "window/x_server.h"
// Last: Xlib's macros (Bool, Status, None) would change the names of the headers above.
#include "window/x_close.h"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The line of the seeds in a demo.
std::string seedsOf(const std::string& demo) {
    const std::size_t at = demo.find("seeds ");
    return at == std::string::npos ? "" : demo.substr(at, demo.find('\n', at) - at);
}

// The keys of a demo, each as its codes ("0 75", "97"), in the order of its key lines.
std::vector<std::string> demoKeys(const std::string& demo) {
    std::vector<std::string> keys;
    std::istringstream lines(demo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        long pass = 0;
        if (!(words >> word) || word != "keys" || !(words >> pass)) continue;
        for (int code = 0; words >> code;) {
            if (code == 0 && words >> code) {
                keys.push_back("0 " + std::to_string(code));
            } else {
                keys.push_back(std::to_string(code));
            }
        }
    }
    return keys;
}

// The result lines of a program's standard output, of every race.
std::string resultLines(const std::string& out) {
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(" Prvni hrac", 0) == 0 || line.rfind(" Druhy hrac", 0) == 0 || line.rfind(" Pocitac", 0) == 0)
            lines += line + '\n';
    return lines;
}

class NetworkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = xTestsUnavailable(); !why.empty()) GTEST_SKIP() << why;
        // xdotool and xwd, run from here, look at the test's X server.
        setenv("DISPLAY", XServer::display().c_str(), 1);
        std::ofstream("lsan.supp") << "leak:libdbus-1.so\n";
        env = {"DISPLAY=" + XServer::display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
               "SDL_FRAMEBUFFER_ACCELERATION=0",
               "LSAN_OPTIONS=suppressions=" + std::filesystem::absolute("lsan.supp").string()};
    }
    void TearDown() override { unsetenv("DISPLAY"); }
    TempDir dir;
    std::vector<std::string> env;
};

// A side's window, once it has one, moved to its own half of the screen: with no window
// manager the windows would cover each other, and xwd reads only what is seen.
std::string windowOf(Process& p, int half) {
    std::string id;
    waitUntil([&] {
        const std::string ids = commandOutput("xdotool search --pid " + std::to_string(p.pid()) + " 2>/dev/null");
        id = ids.substr(0, ids.find('\n'));
        return !id.empty() || !p.running();
    });
    if (!id.empty())
        std::system(("xdotool windowsize " + id + " 640 480 windowmove " + id + " " + std::to_string(640 * half) +
                     " 0 2>/dev/null")
                        .c_str());
    return id;
}

void typeKey(const std::string& window, const std::string& key) {
    std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key --delay 15 " + key).c_str());
}

// The results at the top of the text screen and the keys line below them: keys typed from
// now on choose what comes next.
std::string rowsText(const std::string& window) {
    std::string text;
    for (int r : rowExtents(capture(window))) text += std::to_string(r) + ' ';
    return text;
}

bool keysLineShown(const std::string& window) {
    const std::vector<int> rows = rowExtents(capture(window));
    return rows[0] == 15 && rows[3] == 15 && rows[4] > 40 && rows[5] == 0;
}

// Ends a wait before the race as a player does, by Esc (the reason then stays on the text
// screen until a key) or by closing the window: either way with exit code 5 and the reason.
void endTheWait(Process& p, const std::string& window, bool close, const std::string& reason) {
    if (close) {
        EXPECT_TRUE(closeWindow(XServer::display(), window));
    } else {
        typeKey(window, "Escape");
        std::string text;
        ASSERT_TRUE(waitUntil([&] {
            text = screenTextJoined(capture(window));
            return text.find(reason + "\nPress a key.") != std::string::npos;
        })) << text
            << p.err();
        typeKey(window, "space");
    }
    EXPECT_EQ(p.finish(10), 5) << p.err();
    EXPECT_NE(p.err().find(reason), std::string::npos) << p.err();
}

}  // namespace

TEST_F(NetworkWindow, RAfterTheResultsOnOneSideRacesAgainOnBothAndTheSpectatorAndEscEndsAll) {
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    writeFileText(host + "/h.demo", demoText(16838, 424304, "b", 10, {{40, "0 75"}, {150, "0 77"}, {400, "27"}}));
    writeFileText(guest + "/g.demo", demoText(1, 2, "ignored", 0, {{30, "0 77"}, {200, "0 75"}, {5000, "27"}}));
    const std::vector<std::string> common{"--window-console", "--trace", "t", "--record", "r"};
    std::vector<std::string> hostArgs{"--host", "0", "--replay", "h.demo"};
    hostArgs.insert(hostArgs.end(), common.begin(), common.end());
    Process h(host, duoraceBinary, hostArgs, env);
    const int port = h.port(true, 10);
    ASSERT_GT(port, 0) << h.err();
    std::vector<std::string> guestArgs{"--join", "127.0.0.1:" + std::to_string(port), "--replay", "g.demo"};
    guestArgs.insert(guestArgs.end(), common.begin(), common.end());
    Process g(guest, duoraceBinary, guestArgs, env);
    const std::string hw = windowOf(h, 0), gw = windowOf(g, 1);
    ASSERT_FALSE(hw.empty()) << h.err();
    ASSERT_FALSE(gw.empty()) << g.err();
    // The spectator's window below the players' ones.
    const std::string watcher = gameFolder("watcher");
    Process w(watcher, duoraceBinary,
              {"--watch", "127.0.0.1:" + std::to_string(port), "--window-console", "--trace", "t"}, env);
    const std::string ww = windowOf(w, 0);
    ASSERT_FALSE(ww.empty()) << w.err();
    std::system(("xdotool windowmove " + ww + " 0 520 2>/dev/null").c_str());

    // The demos' race, its results on both sides, then R in the guest's window.
    ASSERT_TRUE(waitUntil([&] {
        return count(h.out(), " Prvni hrac : ") == 1 && count(g.out(), " Prvni hrac : ") == 1;
    })) << h.err()
        << g.err();
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw) && keysLineShown(gw); }))
        << h.err() << g.err() << rowsText(hw) << '\n'
        << rowsText(gw);
    const std::string firstRace = fileText(host + "/t");
    ASSERT_GT(lineCount(host + "/t"), 400u);
    EXPECT_TRUE(fileText(guest + "/t") == firstRace);
    // The spectator's outputs are written after its results.
    ASSERT_TRUE(waitUntil([&] { return count(w.out(), " Prvni hrac : ") == 1; })) << w.err();
    EXPECT_TRUE(waitUntil([&] { return fileText(watcher + "/t") == firstRace; })) << w.err();
    typeKey(gw, "r");

    // Both race again, with no keys now; Esc in the host's window ends the race on both.
    ASSERT_TRUE(waitUntil([&] {
        return count(h.err(), "the race begins") == 2 && count(g.err(), "the race begins") == 2;
    })) << h.err()
        << g.err();
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > 50 && tracedPasses(guest) > 50; }));
    typeKey(hw, "Escape");
    ASSERT_TRUE(waitUntil([&] {
        return count(h.out(), " Prvni hrac : ") == 2 && count(g.out(), " Prvni hrac : ") == 2;
    })) << h.out()
        << g.out() << h.err() << g.err();
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw) && keysLineShown(gw); }));
    EXPECT_TRUE(h.running());
    EXPECT_TRUE(g.running());

    // Esc in the guest's window ends both, and the spectator's view of their game.
    ASSERT_TRUE(waitUntil([&] { return count(w.out(), " Prvni hrac : ") == 2; })) << w.out() << w.err();
    typeKey(gw, "Escape");
    EXPECT_EQ(g.finish(10), 0) << g.err();
    EXPECT_EQ(h.finish(10), 0) << h.err();
    EXPECT_EQ(w.finish(10), 0) << w.err();
    EXPECT_EQ(resultLines(w.out()), resultLines(h.out()));
    EXPECT_EQ(count(w.out(), " Pocitac    : "), 4u) << w.out();
    EXPECT_EQ(count(w.err(), "the race is on; catching up"), 2u) << w.err();
    EXPECT_NE(h.err().find("the guest ended the game"), std::string::npos) << h.err();
    EXPECT_EQ(h.out(), g.out());
    EXPECT_EQ(count(h.out(), " Pocitac    : "), 4u) << h.out();

    // The second race: the same on both sides, with new seeds the host chose and sent, the
    // same answers, and its demo races again to the same trace.
    const std::string secondRace = fileText(host + "/t");
    EXPECT_TRUE(fileText(guest + "/t") == secondRace);
    EXPECT_TRUE(fileText(watcher + "/t") == secondRace);
    EXPECT_FALSE(secondRace == firstRace);
    const std::string demo = fileText(host + "/r");
    EXPECT_EQ(seedsOf(fileText(guest + "/r")), seedsOf(demo));
    EXPECT_NE(seedsOf(demo), "seeds 16838 424304");
    EXPECT_NE(demo.find("answer 2\nanswer n\nanswer b\nanswer 10\nanswer o\n"), std::string::npos) << demo;
    std::filesystem::copy_file(host + "/r", host + "/again.demo");
    Process replay(host, duoraceBinary, {"--headless", "--replay", "again.demo", "--trace", "again.trace"});
    EXPECT_EQ(replay.finish(30), 0) << replay.err();
    EXPECT_TRUE(fileText(host + "/again.trace") == secondRace);
}

TEST_F(NetworkWindow, ArrowsTypedIntoEachWindowSteerThatSidesCarTheSameOnBoth) {
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    // Started from no terminal, as from an icon: the console is in the window; the answers
    // are flags, so the race begins as soon as the guest is in.
    Process h(host, duoraceBinary,
              {"--host", "0", "--arrow", "n", "--track", "b", "--speed", "10", "--weather", "o", "--trace", "t",
               "--record", "r"},
              env);
    const int port = h.port(true, 10);
    ASSERT_GT(port, 0) << h.err();
    Process g(guest, duoraceBinary, {"--join", "127.0.0.1:" + std::to_string(port), "--trace", "t", "--record", "r"},
              env);
    const std::string hw = windowOf(h, 0), gw = windowOf(g, 1);
    ASSERT_FALSE(hw.empty()) << h.err();
    ASSERT_FALSE(gw.empty()) << g.err();
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > 20 && tracedPasses(guest) > 20; })) << h.err() << g.err();

    // Each player's arrows, typed into that player's window.
    for (const char* key : {"Left", "Right", "Left"}) {
        typeKey(hw, key);
        typeKey(gw, key);
    }
    typeKey(gw, "Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    typeKey(gw, "Escape");
    ASSERT_TRUE(waitUntil([&] {
        return count(h.out(), " Prvni hrac : ") == 1 && count(g.out(), " Prvni hrac : ") == 1;
    })) << h.err()
        << g.err();
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw) && keysLineShown(gw); }));
    typeKey(hw, "Escape");
    EXPECT_EQ(h.finish(10), 0) << h.err();
    EXPECT_EQ(g.finish(10), 0) << g.err();

    // The host's arrows reached car 1 as arrows, the guest's car 2 as a and d do on one
    // keyboard, at the same passes on both sides: one demo, one trace.
    const std::string demo = fileText(host + "/r");
    const std::vector<std::string> keys = demoKeys(demo);
    const auto times = [&](const std::string& k) { return std::count(keys.begin(), keys.end(), k); };
    EXPECT_EQ(times("0 75"), 2) << demo;
    EXPECT_EQ(times("0 77"), 1) << demo;
    EXPECT_EQ(times("97"), 2) << demo;
    EXPECT_EQ(times("100"), 2) << demo;
    EXPECT_EQ(times("27"), 1) << demo;
    EXPECT_EQ(fileText(guest + "/r"), demo);
    const std::string trace = fileText(host + "/t");
    ASSERT_GT(lineCount(host + "/t"), 20u);
    EXPECT_TRUE(fileText(guest + "/t") == trace);
    EXPECT_EQ(h.out(), g.out());
    std::filesystem::copy_file(host + "/r", host + "/again.demo");
    Process replay(host, duoraceBinary, {"--headless", "--replay", "again.demo", "--trace", "again.trace"});
    EXPECT_EQ(replay.finish(30), 0) << replay.err();
    EXPECT_TRUE(fileText(host + "/again.trace") == trace);
}

// The guest stopped (SIGSTOP) for a moment: the host's race waits inside a pass for the guest's
// keys, its window kept alive. What is typed or done in that window then (arrows, the close
// button) is the host's key of a later pass, sent to the guest like any other: both races stay
// one, and a closed window ends both at the same pass.
TEST_F(NetworkWindow, KeysAndCloseWhileTheHostWaitsForTheGuestReachBothRaces) {
    struct Case {
        const char* what;
        bool close;  // the window closed during the wait; else three arrows typed, then Esc
    };
    for (const Case c : {Case{"arrows typed", false}, Case{"window closed", true}}) {
        SCOPED_TRACE(c.what);
        const std::string host = gameFolder(std::string(c.what) + "/host");
        const std::string guest = gameFolder(std::string(c.what) + "/guest", {"b.ort"});
        Process h(host, duoraceBinary,
                  {"--host", "0", "--arrow", "n", "--track", "b", "--speed", "10", "--weather", "o", "--trace", "t",
                   "--record", "r"},
                  env);
        const int port = h.port(true, 10);
        ASSERT_GT(port, 0) << h.err();
        Process g(guest, duoraceBinary,
                  {"--join", "127.0.0.1:" + std::to_string(port), "--trace", "t", "--record", "r"}, env);
        const std::string hw = windowOf(h, 0), gw = windowOf(g, 1);
        ASSERT_FALSE(hw.empty()) << h.err();
        ASSERT_FALSE(gw.empty()) << g.err();
        ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > 20 && tracedPasses(guest) > 20; }))
            << h.err() << g.err();

        // The host runs out of the guest's keys within its input delay and waits: its picture
        // stands still. The guest's silence ends the race only after 5 s.
        ASSERT_EQ(::kill(g.pid(), SIGSTOP), 0);
        EXPECT_TRUE(waitUntil([&] {
            const Capture before = capture(hw);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return before.width > 0 && capture(hw).pixels == before.pixels;
        }));
        if (c.close)
            EXPECT_TRUE(closeWindow(XServer::display(), hw));
        else
            typeKey(hw, "Left Left Left");
        // Time for the waiting host to take the last event (it looks every 16 ms): let go at
        // once, the guest's keys would end the wait first.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::size_t waitedAt = tracedPasses(host);
        ASSERT_EQ(::kill(g.pid(), SIGCONT), 0);
        if (!c.close) {
            ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > waitedAt + 100; })) << h.err() << g.err();
            typeKey(hw, "Escape");
        }
        ASSERT_TRUE(waitUntil([&] {
            return count(h.out(), " Prvni hrac : ") == 1 && count(g.out(), " Prvni hrac : ") == 1;
        })) << h.err()
            << g.err();
        // A closed window ends its side's game with the results; Esc at the keys line else.
        if (!c.close) {
            ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw); }));
            typeKey(hw, "Escape");
        }
        EXPECT_EQ(h.finish(10), 0) << h.err();
        EXPECT_EQ(g.finish(10), 0) << g.err();

        // One race on both sides, ended at the same pass, the arrows steering car 1 on both.
        const std::string trace = fileText(host + "/t");
        ASSERT_GT(lineCount(host + "/t"), 20u);
        EXPECT_TRUE(fileText(guest + "/t") == trace);
        EXPECT_EQ(h.out(), g.out());
        const std::string demo = fileText(host + "/r");
        EXPECT_EQ(fileText(guest + "/r"), demo);
        const std::vector<std::string> keys = demoKeys(demo);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "0 75"), c.close ? 0 : 3) << demo;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "27"), 1) << demo;
    }
}

// The network's waits and ends on the text screen, not only on standard error: the host says
// where it waits (its port and this machine's addresses) while its player answers the dialogue;
// a guest counts down the seconds it goes on trying to connect, then shows why it could not.
TEST_F(NetworkWindow, TheTextScreenSaysWhereTheHostWaitsAndWhomTheGuestTries) {
    const std::string host = gameFolder("host"), guest = gameFolder("guest");
    Process h(host, duoraceBinary, {"--host", "0"}, env);
    const int port = h.port(true, 10);
    ASSERT_GT(port, 0) << h.err();
    const std::string hw = windowOf(h, 0);
    ASSERT_FALSE(hw.empty()) << h.err();
    std::string text;
    EXPECT_TRUE(waitUntil([&] {
        text = screenTextJoined(capture(hw));
        return text.find("hosting on port " + std::to_string(port) + ", waiting for a player\nthis machine: ") !=
                   std::string::npos &&
               text.find("Zluta sipka (a/n)") != std::string::npos;
    })) << text;
    h.kill();

    // Nothing answers on port 1 of the loopback: the guest tries for 10 s.
    Process g(guest, duoraceBinary, {"--join", "127.0.0.1:1"}, env);
    const std::string gw = windowOf(g, 1);
    ASSERT_FALSE(gw.empty()) << g.err();
    std::vector<int> secondsSeen;
    const auto secondsLeft = [&] {
        text = screenTextJoined(capture(gw));
        const std::string status = "connecting to 127.0.0.1:1, ";
        const std::size_t at = text.find(status);
        if (text.find("connecting to 127.0.0.1:1\n") == std::string::npos || at == std::string::npos) return -1;
        return std::atoi(text.c_str() + at + status.size());
    };
    ASSERT_TRUE(waitUntil([&] {
        const int left = secondsLeft();
        if (left > 0 && (secondsSeen.empty() || secondsSeen.back() != left)) secondsSeen.push_back(left);
        return secondsSeen.size() >= 2 || !g.running();
    })) << text;
    ASSERT_GE(secondsSeen.size(), 2u) << text;
    EXPECT_LT(secondsSeen[1], secondsSeen[0]);
    EXPECT_LE(secondsSeen[0], 10);
    ASSERT_TRUE(waitUntil([&] {
        text = screenTextJoined(capture(gw));
        return text.find("cannot reach a race at 127.0.0.1:1") != std::string::npos &&
               text.find("Press a key.") != std::string::npos;
    })) << text;
    EXPECT_TRUE(g.running());
    typeKey(gw, "space");
    EXPECT_EQ(g.finish(10), 5) << g.err();
}

// A guest that vanishes mid-race (killed) ends the host's race after 5 s of silence: the results
// and the reason stay on the host's text screen until a key, then the exit code says it.
TEST_F(NetworkWindow, WhenAPlayerVanishesTheResultsAndWhyStayUntilAKey) {
    const std::string host = gameFolder("host"), guest = gameFolder("guest", {"b.ort"});
    Process h(host, duoraceBinary,
              {"--host", "0", "--arrow", "n", "--track", "b", "--speed", "10", "--weather", "o", "--trace", "t"}, env);
    const int port = h.port(true, 10);
    ASSERT_GT(port, 0) << h.err();
    Process g(guest, duoraceBinary, {"--join", "127.0.0.1:" + std::to_string(port), "--trace", "t"}, env);
    const std::string hw = windowOf(h, 0), gw = windowOf(g, 1);
    ASSERT_FALSE(hw.empty()) << h.err();
    ASSERT_FALSE(gw.empty()) << g.err();
    ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > 20 && tracedPasses(guest) > 20; })) << h.err() << g.err();
    g.kill();
    std::string text;
    ASSERT_TRUE(waitUntil(
        [&] {
            text = screenTextJoined(capture(hw));
            return text.find(" Prvni hrac : ") == 0 &&
                   text.find("no word from the guest for 5 s") != std::string::npos &&
                   text.find("Press a key.") != std::string::npos;
        },
        30))
        << text << h.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(h.running());
    typeKey(hw, "space");
    EXPECT_EQ(h.finish(10), 5) << h.err();
}

// A host whose answers are all given (flags, standard input /dev/null) has the race's screen
// up at once, but no race until its guest is ready: its window shows the text screen saying
// where it waits instead of the empty track, and stays alive. A guest joining brings the race;
// Esc typed or the window closed ends the wait, as closing it always did.
TEST_F(NetworkWindow, AHostWithItsAnswersGivenSaysWhereItWaitsUntilItsGuestIsReady) {
    enum class End { GuestJoins, EscTyped, WindowClosed };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"a guest joins", End::GuestJoins}, {"Esc typed", End::EscTyped}, {"window closed", End::WindowClosed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string host = gameFolder(std::string(c.what) + "/host");
        Process h(host, duoraceBinary,
                  {"--host", "0", "--players", "2", "--arrow", "n", "--track", "zakl", "--speed", "100", "--weather",
                   "s", "--trace", "t"},
                  env);
        const int port = h.port(true, 10);
        ASSERT_GT(port, 0) << h.err();
        const std::string hw = windowOf(h, 0);
        ASSERT_FALSE(hw.empty()) << h.err();
        const std::string waiting =
            "hosting on port " + std::to_string(port) + ", waiting for a player\nthis machine: ";
        std::string text;
        // The note comes after the dialogue's last answer, below it.
        const auto waitShown = [&] {
            text = screenTextJoined(capture(hw));
            const std::size_t answers = text.find("Pocasi (s,w,o,c)");
            return answers != std::string::npos && text.find(waiting, answers) != std::string::npos &&
                   text.find("Esc: end") != std::string::npos;
        };
        ASSERT_TRUE(waitUntil(waitShown)) << text << h.err();
        // Still there a while later: the wait goes on, its window with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(waitShown()) << text;
        EXPECT_TRUE(h.running());
        if (c.end != End::GuestJoins) {
            endTheWait(h, hw, c.end == End::WindowClosed, "closed before a player joined");
        } else {
            const std::string guest = gameFolder(std::string(c.what) + "/guest");
            Process g(guest, duoraceBinary, {"--join", "127.0.0.1:" + std::to_string(port), "--trace", "t"}, env);
            const std::string gw = windowOf(g, 1);
            ASSERT_FALSE(gw.empty()) << g.err();
            // The race's screen again: the race runs in it, the note gone.
            ASSERT_TRUE(waitUntil([&] { return tracedPasses(host) > 20 && tracedPasses(guest) > 20; }))
                << h.err() << g.err();
            EXPECT_TRUE(waitUntil([&] {
                text = screenTextJoined(capture(hw));
                return text.find("hosting on port") == std::string::npos;
            })) << text;
            typeKey(gw, "Escape");
            ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw) && keysLineShown(gw); })) << h.err() << g.err();
            typeKey(hw, "Escape");
            EXPECT_EQ(h.finish(10), 0) << h.err();
            EXPECT_EQ(g.finish(10), 0) << g.err();
            EXPECT_EQ(h.out(), g.out());
            EXPECT_TRUE(fileText(guest + "/t") == fileText(host + "/t"));
        }
    }
}

// A guest connected while the host still answers its dialogue waits for the host's set-up: its
// text screen says it is connected and waits, its window stays alive, and Esc typed or the
// window closed ends the wait as the host's own wait ends.
TEST_F(NetworkWindow, AGuestWaitingForTheHostsSetUpSaysSoAndEndsOnEscOrClose) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "window closed" : "Esc typed");
        const std::string host = gameFolder(std::string(close ? "closed" : "esc") + "/host");
        const std::string guest = gameFolder(std::string(close ? "closed" : "esc") + "/guest");
        Process h(host, duoraceBinary, {"--host", "0"}, env);
        const int port = h.port(true, 10);
        ASSERT_GT(port, 0) << h.err();
        const std::string where = "127.0.0.1:" + std::to_string(port);
        Process g(guest, duoraceBinary, {"--join", where}, env);
        const std::string gw = windowOf(g, 1);
        ASSERT_FALSE(gw.empty()) << g.err();
        std::string text;
        ASSERT_TRUE(waitUntil([&] {
            text = screenTextJoined(capture(gw));
            return text.find("connected to " + where + "; waiting for the host to set up the race") !=
                       std::string::npos &&
                   text.find("Esc: end") != std::string::npos;
        })) << text
            << g.err();
        EXPECT_TRUE(g.running());
        endTheWait(g, gw, close, "closed before the host set up the race");
        // The host answers on, for the next guest.
        EXPECT_TRUE(h.running());
        h.kill();
    }
}

// While the other player's page is hidden (a browser tab in the background) the race waits for
// it: the window's title says so, not only standard error, and says no more of it once the
// page shows again.
TEST_F(NetworkWindow, TheTitleSaysWhileTheOtherPlayersPageIsHidden) {
    const std::string host = gameFolder("host"), peer = gameFolder("peer");
    Process h(host, duoraceBinary,
              {"--host", "0", "--arrow", "n", "--track", "b", "--speed", "10", "--weather", "o", "--trace", "t"}, env);
    const int port = h.port(true, 10);
    ASSERT_GT(port, 0) << h.err();
    const std::string hw = windowOf(h, 0);
    ASSERT_FALSE(hw.empty()) << h.err();
    Process p(peer, hostilePeerBinary, {"--to", std::to_string(port), "--for", "60", "hidden-guest"});
    const std::string note = "the other player's page is hidden; the race waits for it";
    const auto title = [&] {
        std::string name = commandOutput("xdotool getwindowname " + hw + " 2>/dev/null");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    };
    ASSERT_TRUE(p.waitFor(false, "hidden", 20)) << p.out() << h.err();
    std::string seen;
    EXPECT_TRUE(waitUntil([&] { return (seen = title()).find(note) != std::string::npos; })) << seen << h.err();
    EXPECT_EQ(seen.rfind("duorace \u2014 1: 0 laps", 0), 0u) << seen;
    const std::size_t hiddenAt = tracedPasses(host);
    writeFileText(peer + "/shown", "");
    ASSERT_TRUE(p.waitFor(false, "shown", 20)) << p.out();
    EXPECT_TRUE(waitUntil([&] { return (seen = title()).find(note) == std::string::npos; })) << seen;
    EXPECT_TRUE(waitUntil([&] { return tracedPasses(host) > hiddenAt + 100; })) << h.err();
    typeKey(hw, "Escape");
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(hw); })) << h.err();
    typeKey(hw, "Escape");
    EXPECT_EQ(h.finish(10), 0) << h.err();
    EXPECT_EQ(p.finish(20), 0) << p.out();
}

// A host on a relay shows its room's code on the text screen, and how a friend joins with it.
TEST_F(NetworkWindow, AHostOnARelayShowsItsRoomsCodeOnTheTextScreen) {
    const std::string host = gameFolder("host");
    std::filesystem::create_directories("relay");
    Process relay(std::filesystem::absolute("relay").string(), roomRelayBinary, {"--port", "0"});
    const int relayPort = relay.port(true, 5);
    ASSERT_GT(relayPort, 0) << relay.err();
    const std::string at = "127.0.0.1:" + std::to_string(relayPort);
    Process h(host, duoraceBinary, {"--host", "--relay", at, "--room", "K7Q-4MX"}, env);
    const std::string hw = windowOf(h, 0);
    ASSERT_FALSE(hw.empty()) << h.err();
    std::string text;
    EXPECT_TRUE(waitUntil([&] {
        text = screenTextJoined(capture(hw));
        return text.find("room code K7Q-4MX on the relay " + at) != std::string::npos &&
               text.find("\n  duorace --join K7Q-4MX --relay " + at + "\n") != std::string::npos;
    })) << text;
    h.kill();
}
