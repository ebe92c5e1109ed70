// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on a real X server: the tests start their own Xvfb (it picks a free display
// itself), open, present and close the window in the process, race both programs in it, and
// check the clear refusal when there is no display at all.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editions/split.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform_sdl/sdl_backend.h"
#include "platform_sdl/sdl_test_hooks.h"
#include "support/fixtures.h"
#include "support/run.h"
#include "window/x_server.h"

// SDL keeps a session-bus connection of libdbus for the process's life; under the leak checker
// of the sanitizer builds that is not the game's leak.
// NOLINTNEXTLINE: the sanitizer's own hook keeps its name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr const char* leakSuppressions = "leak:libdbus-1.so\n";

// Xvfb has no graphics card: OpenGL would be drawn by Mesa on the processor, whose driver the
// leak checker cannot follow once it is unloaded. The tests draw with SDL's software renderer.
void useSoftwareRenderer() {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

// The window's environment: this test's X server, and the leak checker told about SDL (without
// printing the count of suppressions used, which depends on timing, on standard error).
std::vector<std::string> windowEnv() {
    return {"DISPLAY=" + XServer::display(), "LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0"};
}

class XWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (XServer::display().empty()) GTEST_SKIP() << "no Xvfb could be started";
        setenv("DISPLAY", XServer::display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        useSoftwareRenderer();
        resetForEdition(splitEdition);
    }
    void TearDown() override {
        closeGraph();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        resetForEdition(splitEdition);
    }
};

TEST_F(XWindow, OpensPresentsBothModesAndCloses) {
    installBackend(sdlBackend);
    backendSetTitle("duorace");
    initGraph();
    ASSERT_TRUE(sdlWindowOpen());
    EXPECT_EQ(sdlWindowTitle(), "duorace");
    for (int mode : {-1, 0}) {
        SCOPED_TRACE(mode);
        if (mode == 0) setGraphMode(0);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) putPixel(x, y, 14);
        ASSERT_TRUE(screen.changed);
        backendPumpEvents();
        backendPresent();
        EXPECT_FALSE(screen.changed);
        int w = 0;
        int h = 0;
        const std::vector<std::uint32_t> out = sdlCaptureOutput(w, h);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        const Rgb yellow = defaultPalette[14];
        const std::uint32_t expected = (std::uint32_t{yellow.r} << 16) | (std::uint32_t{yellow.g} << 8) | yellow.b;
        EXPECT_EQ(out[static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(w / 2)],
                  expected);
    }
    closeGraph();
    EXPECT_FALSE(sdlWindowOpen());
}

TEST_F(XWindow, FullscreenFillsTheDesktopWithThePictureBetweenBars) {
    installBackend(sdlBackend);
    initGraph();
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, 15);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&e);
    backendPumpEvents();
    ASSERT_TRUE(sdlFullscreen());
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> out;
    for (int tries = 0; tries < 100 && w != 1280; ++tries) {
        SDL_Delay(20);
        backendPumpEvents();
        out = sdlCaptureOutput(w, h);
    }
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1024);
    // The 4:3 picture is 1280 x 960, with bars of 32 rows above and below.
    const auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)]; };
    EXPECT_EQ(at(640, 31), 0u);
    EXPECT_EQ(at(640, 32), 0xFFFFFFu);
    EXPECT_EQ(at(640, 991), 0xFFFFFFu);
    EXPECT_EQ(at(640, 992), 0u);
}

TEST_F(XWindow, BothProgramsRaceInTheWindowAtThePaceAndEndOnEsc) {
    struct Case {
        const char* binary;
        const char* players;
    };
    for (const Case& c : {Case{DUORACE_BINARY, "2"}, Case{SOLORACE_BINARY, "1"}}) {
        SCOPED_TRACE(c.binary);
        TempDir dir;
        writeFixtureTiles('s');
        writeFixtureCars();
        writeTrack("zakl.ort", uniformTrack(0));
        {
            std::ofstream demo("race.demo");
            demo << "demo 1\nseeds 1 2\nanswer " << c.players
                 << "\nanswer n\nanswer \nanswer 100\nanswer s\nkeys 300 27\n";
        }
        {
            std::ofstream supp("lsan.supp");
            supp << leakSuppressions;
        }
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun r = runBinary(c.binary, {"--replay", "race.demo"}, "", 120.0, windowEnv());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(" Prvni hrac : 0"), std::string::npos) << r.out;
        // 300 passes of at least 1 ms each: the window's race is held to the old machine's pace.
        EXPECT_GE(seconds, 0.3);
    }
}

TEST(NoDisplay, RaceInAWindowIsRefusedClearlyWithExitCode4) {
    struct Case {
        const char* what;
        const char* env;
    };
    const Case cases[] = {
        {"X asked for", "SDL_VIDEODRIVER=x11"},
        // SDL would fall back to its off-screen driver, a window nobody sees.
        {"no driver asked for", "SDL_VIDEODRIVER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const ProgramRun r = runBinary(DUORACE_BINARY, {}, "1\nn\n\n100\ns", 60.0, {c.env});
        EXPECT_EQ(r.exitCode, 4);
        EXPECT_NE(r.err.find("cannot open a window"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--headless --replay"), std::string::npos) << r.err;
    }
}

}  // namespace

// What the window shows is the surface that --screenshot writes, so a race in the window and
// the same race headless must leave the same picture, with the shipped pictures and tracks.
TEST_F(XWindow, AReplayInTheWindowAndHeadlessLeaveTheSameScreen) {
    const std::string data = std::string(DUORACE_BUILD_DIR) + "/gamedata";
    if (!std::filesystem::exists(data + "/osm.ort")) GTEST_SKIP() << "the game data is not built";
    struct Case {
        const char* binary;
        const char* players;
    };
    for (const Case& c : {Case{DUORACE_BINARY, "2"}, Case{SOLORACE_BINARY, "1"}, Case{SOLORACE_BINARY, "0"}}) {
        SCOPED_TRACE(c.binary);
        TempDir dir;
        for (const auto& entry : std::filesystem::directory_iterator(data))
            std::filesystem::copy_file(entry.path(), entry.path().filename());
        {
            std::ofstream demo("race.demo");
            demo << "demo 1\nseeds 7 8\nanswer " << c.players
                 << "\nanswer a\nanswer osm\nanswer 2\nanswer w\nkeys 40 0 77\nkeys 90 100\nkeys 160 0 75 97\nkeys 200 "
                    "27\n";
        }
        {
            std::ofstream supp("lsan.supp");
            supp << leakSuppressions;
        }
        const ProgramRun window =
            runBinary(c.binary, {"--replay", "race.demo", "--screenshot", "window.png", "--trace", "window.trace"}, "",
                      120.0, windowEnv());
        ASSERT_EQ(window.exitCode, 0) << window.err;
        const ProgramRun headless = runBinary(
            c.binary,
            {"--headless", "--replay", "race.demo", "--screenshot", "headless.png", "--trace", "headless.trace"}, "",
            60.0);
        ASSERT_EQ(headless.exitCode, 0) << headless.err;
        EXPECT_EQ(window.out, headless.out);
        EXPECT_EQ(readFile("window.trace"), readFile("headless.trace"));
        const auto picture = readFile("window.png");
        EXPECT_GT(picture.size(), 1000u);
        EXPECT_EQ(picture, readFile("headless.png"));
    }
}
