// SPDX-License-Identifier: GPL-3.0-or-later
// Playing from the window alone, as from a desktop icon: the programs started with /dev/null
// for their input, on an X server of the test's own, the keys typed into the window with
// xdotool (not a terminal), the window read back with xwd. The dialogue, the race, the results
// with the keys line, a new dialogue, the same race again and the end; a run-time error's
// report; a recording made on the text screen; a replay, which has no dialogue to ask; and the
// signals that end a race there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/palette.h"
#include "platform/png_file.h"
#include "support/fixtures.h"
#include "support/run.h"
#include "window/x_capture.h"
#include "window/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The window's title, as the window manager reads it.
std::string windowName(const std::string& window) {
    std::string name = commandOutput("xdotool getwindowname " + window + " 2>/dev/null");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// One program in the window, its standard input /dev/null as a desktop launcher gives it.
class Program {
public:
    Program(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "") {
        if (!input.empty()) std::ofstream("input.txt", std::ios::binary) << input;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = ::open(input.empty() ? "/dev/null" : "input.txt", O_RDONLY);
            const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && exitCode_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::string out() const { return slurp("out.txt"); }
    std::string err() const { return slurp("err.txt"); }
    bool running() {
        if (exitCode_ >= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return false;
    }
    // The exit code once the program has ended by itself, -1 when it does not.
    int exitCode(double seconds = 20) {
        waitUntil([&] { return !running(); }, seconds);
        return exitCode_;
    }
    // The program's window, once it has one.
    std::string window() {
        if (window_.empty())
            waitUntil([&] {
                const std::string ids = commandOutput("xdotool search --pid " + std::to_string(pid_) + " 2>/dev/null");
                window_ = ids.substr(0, ids.find('\n'));
                return !window_.empty() || !running();
            });
        return window_;
    }
    std::size_t windowCount() const {
        return count(commandOutput("xdotool search --pid " + std::to_string(pid_) + " 2>/dev/null"), "\n");
    }
    // Keys typed into the window: text, with "\n" as Enter.
    void type(const std::string& text) {
        const std::string w = window();
        std::system(("xdotool windowfocus --sync " + w + " 2>/dev/null").c_str());
        std::string chunk;
        const auto flush = [&] {
            if (chunk.empty()) return;
            std::system(("xdotool type --delay 15 '" + chunk + "'").c_str());
            chunk.clear();
        };
        for (const char c : text) {
            if (c == '\n') {
                flush();
                key("Return");
            } else {
                chunk.push_back(c);
            }
        }
        flush();
    }
    void key(const std::string& name) { std::system(("xdotool key --delay 15 " + name).c_str()); }
    void signal(int sig) const { ::kill(pid_, sig); }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::string window_;
};

// The results at the top of the text screen, the keys line below them: keys typed from now on
// choose what comes next (those typed before it showed are dropped).
bool keysLineShown(Program& p) {
    const std::vector<int> rows = rowExtents(capture(p.window()));
    return rows[0] == 15 && rows[3] == 15 && rows[4] > 40;
}

class XTextScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = xTestsUnavailable(); !why.empty()) GTEST_SKIP() << why;
        setenv("DISPLAY", XServer::display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
        std::ofstream("lsan.supp") << "leak:libdbus-1.so\n";
        // SDL's libdbus connection is not the game's leak; whether it is still held at exit
        // depends on timing, so the count of suppressions used is not printed on standard error.
        setenv("LSAN_OPTIONS", "suppressions=lsan.supp:print_suppressions=0", 1);
        writeFixtureTiles('s');
        writeFixtureTiles('c');
        writeFixtureTiles('w');
        writeFixtureCars();
        writeTrack("zakl.ort", uniformTrack(0));
    }
    void TearDown() override {
        for (const char* v : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "LSAN_OPTIONS"})
            unsetenv(v);
    }
    TempDir dir;
};

struct ProgramCase {
    const char* binary;
    std::string title;
    std::string playerPrompt;
    std::string loadPrompt;
};

const ProgramCase programs[] = {
    {DUORACE_BINARY, "duorace: four cars, two players, one split screen", "Hrac : (0,1,2)",
     "load : (  Zadejte trat(e,b,beach,zakl,osm,..)"},
    {SOLORACE_BINARY, "solorace: a rival and you on one wide race screen", "Hrac : (0,1)",
     "load : (  Zadejte trat (e,b,beach,zakl,osm..) "},
};

const std::string results = " Prvni hrac : 0\n Druhy hrac : 0\n Pocitac    : 0\n Pocitac    : 0\n";

}  // namespace

TEST_F(XTextScreen, BothProgramsPlayFromTheWindowAlone) {
    for (const ProgramCase& e : programs) {
        SCOPED_TRACE(e.binary);
        const std::string dialogue =
            "\n" + e.title + "\n" + e.playerPrompt + "Zluta sipka (a/n)" + e.loadPrompt + "Speed : Pocasi (s,w,o,c)";
        Program p(e.binary, {});
        ASSERT_FALSE(p.window().empty()) << p.err();
        ASSERT_TRUE(waitUntil([&] { return p.out() == "\n" + e.title + "\n" + e.playerPrompt; })) << p.out();
        // One window, showing the title line and the prompt on the text screen and nothing below.
        EXPECT_EQ(p.windowCount(), 1u);
        std::vector<int> rows;
        ASSERT_TRUE(waitUntil([&] {
            rows = rowExtents(capture(p.window()));
            return rows[1] == static_cast<int>(e.title.size());
        })) << rows[1];
        EXPECT_EQ(rows[0], 0);
        EXPECT_GE(rows[2], static_cast<int>(e.playerPrompt.size()));  // and the cursor after it
        EXPECT_LE(rows[2], static_cast<int>(e.playerPrompt.size()) + 1);
        for (int r = 3; r < 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], 0) << "row " << r;

        // Answers typed into the window start the race; Esc ends it, and the results come on
        // the text screen and on standard output, with the keys line below them.
        p.type("1\nn\n\n100\ns\n");
        p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return p.out() == dialogue + results; })) << p.out();
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
        rows = rowExtents(capture(p.window()));
        for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], 15);

        // Enter: the program again from its title line.
        p.key("Return");
        ASSERT_TRUE(waitUntil([&] { return count(p.out(), e.title) == 2; })) << p.out();
        p.type("0\nn\n\n5\nc\n");
        p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return p.out() == dialogue + results + dialogue + results; })) << p.out();
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
        // R: the same answers again, written as if typed, and straight into the race.
        p.type("r");
        ASSERT_TRUE(waitUntil([&] { return count(p.out(), e.title) == 3; })) << p.out();
        p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return count(p.out(), results) == 3; })) << p.out();
        EXPECT_EQ(p.out(), dialogue + results + dialogue + results + dialogue + results);
        EXPECT_TRUE(p.running());
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
        // Esc ends the program with 0.
        p.key("Escape");
        EXPECT_EQ(p.exitCode(), 0) << p.err();
        EXPECT_EQ(p.err(), "");
    }
}

// A run-time error (the autumn's pictures are missing): its report on the text screen, and the
// program waits for a key before it ends with the error's code.
TEST_F(XTextScreen, ARunTimeErrorIsShownUntilAKeyIsPressed) {
    Program p(DUORACE_BINARY, {});
    ASSERT_FALSE(p.window().empty()) << p.err();
    p.type("1\nn\n\n100\no\n");
    ASSERT_TRUE(waitUntil([&] { return p.err().find("Runtime error 2") != std::string::npos; })) << p.err();
    std::vector<int> rows;
    ASSERT_TRUE(waitUntil([&] {
        rows = rowExtents(capture(p.window()));
        // The report, then "Press a key." (and the cursor after it).
        return rows[0] > 30 && (rows[1] == 12 || rows[1] == 13) && rows[2] == 0;
    })) << rows[0]
        << " " << rows[1] << " " << rows[2];
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(p.running());
    p.key("space");
    EXPECT_EQ(p.exitCode(), 2) << p.err();
}

// A letter typed into a number question is refused on the text screen (on a terminal the same
// line ends the program with run-time error 106): the dialogue goes on, the recording holds the
// number, and the race replays. A track name typed in another case takes its file.
TEST_F(XTextScreen, ALetterInANumberQuestionAndATrackInAnotherCase) {
    writeRingTrack("ring.ort");
    Program p(DUORACE_BINARY, {"--record", "typed.demo"});
    ASSERT_FALSE(p.window().empty()) << p.err();
    p.type("x1\nn\nRING\n1o0x0\ns\n");
    ASSERT_TRUE(waitUntil([&] { return windowName(p.window()).find(" laps") != std::string::npos; }))
        << windowName(p.window()) << p.err();
    p.key("Escape");
    ASSERT_TRUE(waitUntil([] { return std::filesystem::exists("typed.demo"); }));
    ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
    p.key("Escape");
    EXPECT_EQ(p.exitCode(), 0) << p.err();
    EXPECT_EQ(p.err(), "");
    const std::string demo = slurp("typed.demo");
    EXPECT_NE(demo.find("answer 1\nanswer n\nanswer ring\nanswer 100\nanswer s\n"), std::string::npos) << demo;
}

// A recording made on the text screen replays to the same race, and holds the same answers as
// a recording of the same answers typed on a terminal.
TEST_F(XTextScreen, ARecordingFromTheTextScreenReplaysTheSameRace) {
    const std::string answers = "2\na\n\n0\nw";
    {
        Program p(DUORACE_BINARY, {"--record", "window.demo", "--trace", "window.trace"});
        ASSERT_FALSE(p.window().empty()) << p.err();
        p.type(answers + "\n");
        // The race has begun once the window's title shows the laps.
        ASSERT_TRUE(waitUntil([&] { return windowName(p.window()).find(" laps") != std::string::npos; }))
            << windowName(p.window());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p.key("Right");
        p.type("a");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return p.out().find(" Pocitac    : ") != std::string::npos; })) << p.out();
        // The outputs are written after the results (each synced to the disk, slow on a busy
        // one), and keys typed before the keys line below them are dropped: the recording, the
        // last output, is there, and the keys line shown, before the key.
        ASSERT_TRUE(waitUntil([] { return std::filesystem::exists("window.demo"); }));
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
        p.key("Escape");
        ASSERT_EQ(p.exitCode(), 0) << p.err();
    }
    {
        // The same answers from a terminal's line input: stdin that is no character device.
        Program p(DUORACE_BINARY, {"--record", "typed.demo"}, answers);
        ASSERT_FALSE(p.window().empty()) << p.err();
        p.key("Escape");
        ASSERT_EQ(p.exitCode(), 0) << p.err();
    }
    const auto answerLines = [](const std::string& demo) {
        std::string lines;
        std::istringstream in(demo);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("answer", 0) == 0) lines += line + "\n";
        return lines;
    };
    EXPECT_EQ(answerLines(slurp("window.demo")), "answer 2\nanswer a\nanswer \nanswer 0\nanswer w\n");
    EXPECT_EQ(answerLines(slurp("window.demo")), answerLines(slurp("typed.demo")));
    Program replay(DUORACE_BINARY, {"--headless", "--replay", "window.demo", "--trace", "replay.trace"});
    ASSERT_EQ(replay.exitCode(), 0) << replay.err();
    const std::string trace = slurp("window.trace");
    EXPECT_GT(count(trace, "\n"), 10u);
    EXPECT_EQ(slurp("replay.trace"), trace);
}

// A replay started without a terminal (by a launcher, a script, a service) has no dialogue to
// ask: it races in the window and ends after its results, as it does from a terminal. With
// --window-console its results stay on the text screen, and the keys line waits.
TEST_F(XTextScreen, AReplayWithoutATerminalEndsAfterItsResults) {
    std::ofstream("race.demo") << "demo 1\nseeds 3 4\nanswer 1\nanswer n\nanswer \nanswer 100\nanswer s\nkeys 40 27\n";
    std::string fromATerminal;
    {
        // Standard input a file: the console as on a terminal.
        Program p(DUORACE_BINARY, {"--replay", "race.demo"}, "\n");
        ASSERT_EQ(p.exitCode(), 0) << p.err();
        fromATerminal = p.out();
    }
    EXPECT_NE(fromATerminal.find(results), std::string::npos) << fromATerminal;
    {
        Program p(DUORACE_BINARY, {"--replay", "race.demo"});
        EXPECT_EQ(p.exitCode(), 0) << p.err();
        EXPECT_EQ(p.out(), fromATerminal);
        EXPECT_EQ(p.err(), "");
    }
    {
        Program p(DUORACE_BINARY, {"--replay", "race.demo", "--window-console"});
        ASSERT_TRUE(waitUntil([&] { return p.out() == fromATerminal; })) << p.out();
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(p.running());
        p.key("Escape");
        EXPECT_EQ(p.exitCode(), 0) << p.err();
    }
}

// SIGINT, SIGHUP and SIGTERM during a race on the window's text screen end it as Esc does:
// the results are printed, and the program ends with 128 + the signal instead of offering
// the next race.
TEST_F(XTextScreen, ASignalEndsARaceOnTheTextScreenWithItsCode) {
    std::ofstream("race.demo") << "demo 1\nseeds 3 4\nanswer 1\nanswer n\nanswer \nanswer 100\nanswer s\n"
                                  "keys 100000000 27\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string typed;
    };
    const Case cases[] = {
        {"a replay with --window-console", {"--replay", "race.demo", "--window-console"}, ""},
        {"a race started from the icon", {}, "1\nn\n\n100\ns\n"},
    };
    for (const Case& c : cases) {
        for (const int sig : {SIGINT, SIGHUP, SIGTERM}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strsignal(sig));
            Program p(DUORACE_BINARY, c.args);
            ASSERT_FALSE(p.window().empty()) << p.err();
            if (!c.typed.empty()) p.type(c.typed);
            // The race has begun once the window's title shows the laps.
            ASSERT_TRUE(waitUntil([&] { return windowName(p.window()).find(" laps") != std::string::npos; }))
                << windowName(p.window());
            p.signal(sig);
            EXPECT_EQ(p.exitCode(), 128 + sig) << p.err();
            EXPECT_NE(p.out().find(results), std::string::npos) << p.out();
        }
    }
}

// Full screen under a window manager, where the title with the laps is not seen: the laps are
// drawn in the bar below the picture, so a picture of the window shows them, while the F12
// picture and --screenshot are the game's screen alone (the latter the same as headless).
TEST_F(XTextScreen, FullScreenShowsTheLapsBesideThePictureOnly) {
    if (std::system("command -v openbox > /dev/null") != 0) GTEST_SKIP() << "openbox is needed";
    const pid_t wm = ::fork();
    if (wm == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct StopWm {
        pid_t pid;
        ~StopWm() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stopWm{wm};
    ASSERT_TRUE(waitUntil(
        [] { return commandOutput("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }));
    // The race lasts about ten seconds at the pace, long enough for full screen and F12 on a
    // busy machine; the waits below end as soon as their picture is there.
    std::ofstream("race.demo")
        << "demo 1\nseeds 5 6\nanswer 2\nanswer n\nanswer \nanswer 100\nanswer s\nkeys 8000 27\n";
    std::filesystem::create_directory("pictures");
    setenv("XDG_PICTURES_DIR", (std::filesystem::current_path() / "pictures").c_str(), 1);
    {
        // Standard input a file: the console as on a terminal, the race in the window.
        Program p(DUORACE_BINARY, {"--replay", "race.demo", "--screenshot", "window.png"}, "\n");
        ASSERT_FALSE(p.window().empty()) << p.err();
        std::system(("xdotool windowactivate --sync " + p.window() + " 2>/dev/null").c_str());
        p.key("F11");
        // The picture is 1280 x 960 between bars of 32 rows; the laps are in the lower bar.
        int lit = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                const Capture c = capture(p.window());
                if (c.width != 1280 || c.height != 1024) return false;
                lit = 0;
                for (int y = 992; y < 1024; ++y)
                    for (int x = 0; x < 1280; ++x)
                        if (((c.pixels[static_cast<std::size_t>(y * 1280 + x)] >> 8) & 0xFF) > 0x60) ++lit;
                return lit > 200;
            },
            15))
            << lit;
        p.key("F12");
        ASSERT_TRUE(waitUntil([] { return !std::filesystem::is_empty("pictures"); }, 15));
        EXPECT_EQ(p.exitCode(30), 0) << p.err();
    }
    unsetenv("XDG_PICTURES_DIR");
    for (const auto& f : std::filesystem::directory_iterator("pictures")) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(readPng(f.path().string(), w, h, pixels, error)) << error;
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    }
    Program headless(DUORACE_BINARY, {"--headless", "--replay", "race.demo", "--screenshot", "headless.png"});
    ASSERT_EQ(headless.exitCode(), 0) << headless.err();
    EXPECT_EQ(slurp("window.png"), slurp("headless.png"));
}

// The start before a race: the window shows the whole track, the cars on their start cells and
// a big yellow 3, 2, 1 in the black bars beside the square track (found by its yellow there, in
// the 4:3 picture).
int raceStartYellow(const Capture& c) {
    if (c.width <= 0 || c.height <= 0) return 0;
    const int pw = std::min(c.width, c.height * 4 / 3), ph = pw * 3 / 4;
    const int x0 = (c.width - pw) / 2, y0 = (c.height - ph) / 2;
    const auto at = [&](int x, int y) {
        return c.pixels[static_cast<std::size_t>((y0 + y * ph / 480) * c.width + x0 + x * pw / 640)];
    };
    // Above and below the number the bars are black.
    for (int y = 0; y < 480; y += 40)
        if ((y < 160 || y > 320) && (at(20, y) != 0 || at(620, y) != 0)) return 0;
    // The yellow of the number's left and right halves, whose amounts differ for 3, 2 and 1.
    int left = 0, right = 0;
    for (int y = 160; y < 320; ++y)
        for (int x = 0; x < 80; ++x) (x < 40 ? left : right) += at(x, y) == 0xFFFF55;
    return left + right > 64 * 128 / 12 ? left * 100000 + right : 0;
}

// The window as a PNG in the 16 colours, to look at (with DUORACE_TEST_PICTURES naming a folder).
void keepCapture(const Capture& c, const std::string& name) {
    const char* folder = std::getenv("DUORACE_TEST_PICTURES");
    if (!folder || c.width <= 0) return;
    std::vector<std::uint8_t> indices;
    for (std::uint32_t p : c.pixels) {
        int best = 0;
        for (int i = 0; i < 16; ++i)
            if (((defaultPalette[static_cast<std::size_t>(i)].r << 16) |
                 (defaultPalette[static_cast<std::size_t>(i)].g << 8) |
                 defaultPalette[static_cast<std::size_t>(i)].b) == static_cast<int>(p))
                best = i;
        indices.push_back(static_cast<std::uint8_t>(best));
    }
    writePng(std::string(folder) + "/" + name + ".png", c.width, c.height, indices.data());
}

// What the window showed from its start until the race began (the title shows the laps).
struct StartWatch {
    std::vector<int> numbers;        // the yellow of each different number seen, in order
    Clock::duration shownFor{};      // from the first picture of the start seen to the last
    Clock::duration untilTheRace{};  // from the program's start to the race's title
};

StartWatch watchTheStart(Program& p, const std::string& name) {
    StartWatch w;
    const Clock::time_point launched = Clock::now();
    Clock::time_point first{}, last{};
    waitUntil(
        [&] {
            if (p.window().empty()) return !p.running();
            const Capture c = capture(p.window());
            if (const int yellow = raceStartYellow(c); yellow > 0) {
                last = Clock::now();
                if (w.numbers.empty()) first = last;
                if (w.numbers.empty() || w.numbers.back() != yellow) {
                    w.numbers.push_back(yellow);
                    keepCapture(c, name + "-" + std::to_string(w.numbers.size()));
                }
            }
            if (windowName(p.window()).find(" laps") == std::string::npos && p.running()) return false;
            w.untilTheRace = Clock::now() - launched;
            keepCapture(capture(p.window()), name + "-race");
            return true;
        },
        60);
    w.shownFor = last - first;
    return w;
}

// A race the player drives begins with the track and 3, 2, 1 (three seconds in all, the window
// live meanwhile); then the race, its title and its keys as ever.
TEST_F(XTextScreen, TheTrackAndThreeTwoOneComeBeforeTheRace) {
    for (const ProgramCase& e : programs) {
        SCOPED_TRACE(e.binary);
        const std::string name = std::filesystem::path(e.binary).filename().string();
        Program p(e.binary, {"--players", "1", "--arrow", "n", "--track", "zakl", "--speed", "100", "--weather", "s",
                             "--laps", "0"});
        ASSERT_FALSE(p.window().empty()) << p.err();
        const StartWatch w = watchTheStart(p, name);
        ASSERT_TRUE(p.running()) << p.err();
        // Each number is up for a second; a capture on a busy machine may take longer than that,
        // so not every number need be seen (the order and times are the race_start test's).
        EXPECT_GE(w.numbers.size(), 1u) << "the start is shown";
        EXPECT_LE(w.numbers.size(), 3u);
        EXPECT_GE(w.untilTheRace, std::chrono::seconds(3));
        EXPECT_LT(w.shownFor, std::chrono::seconds(6));
        p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); })) << p.out();
        EXPECT_EQ(p.out().substr(p.out().size() - results.size()), results);
        p.key("Escape");
        EXPECT_EQ(p.exitCode(), 0) << p.err();
    }
}

// --no-countdown and DUORACE_COUNTDOWN=off start the race at once, and so does a replay (its
// keys are the demo's): the start is never shown.
TEST_F(XTextScreen, NoStartIsShownWhenTurnedOffOrForAReplay) {
    std::ofstream("race.demo") << "demo 1\nseeds 3 4\nanswer 1\nanswer n\nanswer zakl\nanswer 100\nanswer s\n"
                                  "keys 300 27\n";
    const std::vector<std::string> answers = {"--players", "1",   "--arrow",   "n", "--track", "zakl",
                                              "--speed",   "100", "--weather", "s", "--laps",  "0"};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* setting;
    };
    std::vector<std::string> noCountdown = answers;
    noCountdown.push_back("--no-countdown");
    const Case cases[] = {
        {"--no-countdown", noCountdown, nullptr},
        {"DUORACE_COUNTDOWN=off", answers, "off"},
        {"a replay", {"--replay", "race.demo", "--window-console"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setting) setenv("DUORACE_COUNTDOWN", c.setting, 1);
        Program p(DUORACE_BINARY, c.args);
        unsetenv("DUORACE_COUNTDOWN");
        ASSERT_FALSE(p.window().empty()) << p.err();
        const StartWatch w = watchTheStart(p, "off");
        EXPECT_TRUE(w.numbers.empty());
        if (p.running()) p.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return keysLineShown(p); })) << p.out();
        p.key("Escape");
        EXPECT_EQ(p.exitCode(), 0) << p.err();
    }
}

// Without a display the console stays where it was: /dev/null as input ends the dialogue as
// before (exit code 3), and --window-console says it needs a window (exit code 4).
TEST(NoDisplayForTheTextScreen, TheConsoleStaysOnTheTerminal) {
    struct Case {
        const char* flags;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"", 3, "end of input before the set-up dialogue was complete"},
        {"--window-console", 4, "cannot open a window for --window-console"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TempDir dir;
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ") +
                                    DUORACE_BINARY + " " + c.flags + " < /dev/null > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_NE(slurp("err.txt").find(c.message), std::string::npos) << slurp("err.txt");
    }
}

// A held arrow repeats as the PC keyboard's default did, after half a second at about 11 a
// second, whatever the desktop's own repeat (here 50 a second after 0.2 s); a tap turns once.
TEST_F(XTextScreen, AHeldArrowRepeatsAtThePcKeyboardsRate) {
    std::system("xset r on; xset r rate 200 50");
    Program p(
        DUORACE_BINARY,
        {"--record", "held.demo", "--players", "1", "--arrow", "n", "--track", "", "--speed", "100", "--weather", "s"},
        "\n");
    ASSERT_FALSE(p.window().empty()) << p.err();
    ASSERT_TRUE(waitUntil([&] { return windowName(p.window()).find(" laps") != std::string::npos; }))
        << windowName(p.window());
    std::system(("xdotool windowfocus --sync " + p.window() + " 2>/dev/null").c_str());
    p.key("Left");
    const Clock::time_point down = Clock::now();
    std::system("xdotool keydown Right");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::system("xdotool keyup Right");
    const double heldMs = std::chrono::duration<double, std::milli>(Clock::now() - down).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.key("Escape");
    EXPECT_EQ(p.exitCode(), 0) << p.err();
    std::system("xset r rate 660 25");
    // The race's keys, in the order the race read them.
    std::vector<int> codes;
    std::istringstream demo(slurp("held.demo"));
    for (std::string line; std::getline(demo, line);) {
        if (line.rfind("keys ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        long pass = 0;
        words >> pass;
        for (int code; words >> code;) codes.push_back(code);
    }
    int left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        if (codes[i] != 0) continue;
        if (codes[i + 1] == 75) ++left;
        if (codes[i + 1] == 77) ++right;
        ++i;
    }
    EXPECT_EQ(left, 1);
    // The press, then a repeat every 92 ms from 500 ms on: 11 or 12 in 1.5 s. A busy machine may
    // hold the key longer than asked, or pump late (a late pump gives one repeat, never a burst).
    const int most = 1 + static_cast<int>((heldMs - 500) / 92) + 1;
    EXPECT_GE(right, 6) << heldMs;
    EXPECT_LE(right, most) << heldMs;
}

// A time trial asked for on the text screen ("t 1" at the laps question) races car 1 alone and
// ends by itself after its lap, with its splits; G then races the same answers again against
// the ghost of that race, which ends the same way; Esc ends the program.
TEST_F(XTextScreen, ATimeTrialFromTheLapsQuestionAndGAgainstItsGhost) {
    writeRingTrack("ring.ort");
    setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
    Program p(DUORACE_BINARY, {"--record", "tt.demo", "--times", "tt.times"});
    unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(p.window().empty()) << p.err();
    // The weather is one key: the laps question follows at once.
    p.type("0\nn\nring\n0\nst 1\n");
    // The keys line after the results and the splits: the one row that long.
    const auto keysLine = [&] {
        for (const int width : rowExtents(capture(p.window())))
            if (width >= 75) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return count(p.out(), " Time trial, 1 laps") == 1 && keysLine(); }, 30))
        << p.out() << p.err();
    EXPECT_NE(p.out().find(" Car 1  lap 1  "), std::string::npos) << p.out();
    p.type("g");
    ASSERT_TRUE(waitUntil([&] { return count(p.out(), " Time trial, 1 laps") == 2; }, 30)) << p.out() << p.err();
    ASSERT_TRUE(waitUntil(keysLine, 30));
    p.key("Escape");
    EXPECT_EQ(p.exitCode(), 0) << p.err();
    EXPECT_EQ(p.err(), "");
    // The files hold the last race: a time trial of one lap, car 1's lap in its times.
    EXPECT_NE(slurp("tt.demo").find("\nlaps 1\ntime-trial\n"), std::string::npos) << slurp("tt.demo");
    EXPECT_EQ(count(slurp("tt.times"), "\n"), 1u) << slurp("tt.times");
}

// --laps ends the race by itself in the window: when a car completes them the results come,
// and the text screen names the places beside them, the winner first (never on stdout).
TEST_F(XTextScreen, TheLapsGivenEndTheRaceAndTheTextScreenNamesTheWinner) {
    writeRingTrack("ring.ort");
    Program p(DUORACE_BINARY, {"--laps", "1", "--no-countdown", "--times", "laps.times"});
    ASSERT_FALSE(p.window().empty()) << p.err();
    p.type("0\nn\nring\n0\ns");
    ASSERT_TRUE(waitUntil([&] { return count(p.out(), " Pocitac    : ") == 2; }, 30)) << p.out() << p.err();
    std::string text;
    ASSERT_TRUE(waitUntil(
        [&] {
            text = screenTextJoined(capture(p.window()));
            return text.find("1st place, the winner") != std::string::npos && text.find("  best ") != std::string::npos;
        },
        20))
        << text;
    EXPECT_NE(text.find("4th place"), std::string::npos) << text;
    EXPECT_EQ(p.out().find("place"), std::string::npos) << p.out();
    p.key("Escape");
    EXPECT_EQ(p.exitCode(), 0) << p.err();
    // Below the results, the lap of the car that won, as the times file has it (CAR LAP PASS
    // MS, here the race time of its one lap).
    std::istringstream times(slurp("laps.times"));
    int car = 0, lap = 0;
    long pass = 0, ms = 0;
    ASSERT_TRUE(times >> car >> lap >> pass >> ms) << slurp("laps.times");
    char best[32];
    std::snprintf(best, sizeof best, "%02ld:%02ld.%03ld", ms / 60000, ms / 1000 % 60, ms % 1000);
    EXPECT_NE(text.find(" Car " + std::to_string(car) + "  best " + best + "  laps " + best), std::string::npos)
        << text << slurp("laps.times");
    EXPECT_EQ(p.out().find(best), std::string::npos) << p.out();
}
