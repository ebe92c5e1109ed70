// SPDX-License-Identifier: GPL-3.0-or-later
// Key to screen: how long the left arrow pressed in the window takes to show the player's car
// turned. The program starts its own Xvfb, races each program in it (one player, Speed 0, so
// every car turns in every pass and a pass lasts 1 + 6 ms a turn of the old machine's time) and
// presses the key with xdotool at random moments. A press's latency runs from the moment
// xdotool is told to press to the end of the first presentation of the picture after the pass
// whose key read turned the car (the end of that pass is printed beside it); the target is one
// pass (the length of the pass the key was pressed in or after) plus 2 ms, for the median and
// the 99th percentile.
//
//   key_latency [PRESSES]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/edition.h"
#include "core/world.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "game/program.h"
#include "game/race_loop.h"
#include "platform/backend.h"
#include "platform_sdl/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double targetMarginMs = 2.0;
constexpr std::size_t maxPasses = 1 << 16;

struct PassRecord {
    Clock::time_point end;
    int heading = 0;
    int turns = 0;
};

// A presentation of the picture: when it was sent and the heading of the car it showed.
struct Presented {
    Clock::time_point end;
    int heading = 0;
};

// Filled by the race's thread, read by the pressing thread only for the pass count.
std::vector<PassRecord> passes;
std::atomic<std::size_t> passCount{0};
std::vector<Presented> presented;
std::size_t presentedCount = 0;
Backend window;
PassHooks racePasses;

void endPass(int turns) {
    const std::size_t n = passCount.load();
    if (n < maxPasses) {
        passes[n] = {Clock::now(), world.cars[1].heading, turns};
        passCount.store(n + 1);
    }
    racePasses.end(turns);
}

PassHooks timedPasses(const PassHooks& race) {
    racePasses = race;
    return {.begin = race.begin, .end = endPass};
}

void present() {
    window.present();
    if (presentedCount < maxPasses) presented[presentedCount++] = {Clock::now(), world.cars[1].heading};
}

std::string startXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// Presses the left arrow `presses` times at random moments once the race runs, then Esc; the
// moments are kept in `pressed`.
void pressKeys(int presses, std::vector<Clock::time_point>& pressed) {
    FILE* xdotool = popen("xdotool - >/dev/null 2>&1", "w");
    if (!xdotool) return;
    while (passCount.load() < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The race's window is this process's.
    std::fprintf(xdotool, "search --sync --pid %d windowfocus --sync\n", static_cast<int>(getpid()));
    std::fflush(xdotool);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> gap(120, 260);
    for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
        pressed.push_back(Clock::now());
        std::fputs("key --delay 0 Left\n", xdotool);
        std::fflush(xdotool);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::fputs("key Escape\n", xdotool);
    std::fflush(xdotool);
    pclose(xdotool);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

// Races one program in the window and prints its figures; true when the target is met.
bool measure(const Edition& ed, const std::string& folder, int presses) {
    passes.assign(maxPasses, PassRecord{});
    passCount.store(0);
    presented.assign(maxPasses, Presented{});
    presentedCount = 0;
    window = sdlBackend;
    Backend timed = window;
    timed.present = present;
    ProgramExtension timing;
    timing.wrapPasses = timedPasses;
    std::vector<Clock::time_point> pressed;
    std::thread presser(pressKeys, presses, std::ref(pressed));
    std::filesystem::current_path(folder);
    const std::string name = ed.programName;
    std::vector<std::string> args = {name,   "--players", "1", "--arrow",   "n", "--track",
                                     "zakl", "--speed",   "0", "--weather", "s"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Input from a pipe, as from a terminal's shell: a program started without a terminal would
    // show its console in the window and wait there for a key after the race.
    int input[2];
    if (pipe(input) == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
    }
    // The results go nowhere: only the figures are printed.
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    runProgram(ed, static_cast<int>(args.size()), argv.data(), &timed, &timing);
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    presser.join();

    const std::size_t n = passCount.load();
    std::vector<double> toPass, latency, over;
    int unseen = 0;
    for (const Clock::time_point t : pressed) {
        // The first pass that ended after the press with the car turned, and the first picture
        // presented after it that shows the car so.
        std::size_t p = 1;
        while (p < n && passes[p].end < t) ++p;
        while (p < n && passes[p].heading == passes[p - 1].heading) ++p;
        std::size_t f = 0;
        while (p < n && f < presentedCount && presented[f].end < passes[p].end) ++f;
        while (f < presentedCount && presented[f].heading != passes[p].heading) ++f;
        if (p >= n || f >= presentedCount) {
            ++unseen;
            continue;
        }
        const auto ms = [&](Clock::time_point end) {
            return std::chrono::duration<double, std::milli>(end - t).count();
        };
        const double passMs = 1 + 6 * passes[p - 1].turns;
        toPass.push_back(ms(passes[p].end));
        latency.push_back(ms(presented[f].end));
        over.push_back(ms(presented[f].end) - passMs);
    }
    const double medianOver = percentile(over, 0.5), worstOver = percentile(over, 0.99);
    const bool met = unseen == 0 && !latency.empty() && medianOver <= targetMarginMs && worstOver <= targetMarginMs;
    std::printf(
        "  %-9s key to screen, ms: median %5.1f, 99th %5.1f, max %5.1f over %zu presses (%d unseen); to the end of"
        " the pass: median %5.1f, 99th %5.1f; screen beyond one pass: median %5.1f, 99th %5.1f  [both <= %.0f] %s\n",
        ed.programName, percentile(latency, 0.5), percentile(latency, 0.99),
        latency.empty() ? 0 : *std::max_element(latency.begin(), latency.end()), latency.size(), unseen,
        percentile(toPass, 0.5), percentile(toPass, 0.99), medianOver, worstOver, targetMarginMs,
        met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    pid_t xvfb = -1;
    const std::string display = startXvfb(xvfb);
    if (display.empty()) {
        std::fprintf(stderr, "key_latency: no Xvfb could be started\n");
        return 2;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("key_latency." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(DUORACE_GAMEDATA_DIR))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    std::printf("key to screen in the window (one player, Speed 0, left arrow by xdotool under Xvfb)\n");
    bool allMet = true;
    // Each program in a process of its own, as each is played.
    for (const Edition* ed : {&splitEdition, &wideEdition}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const bool met = measure(*ed, folder.string(), presses);
            std::fflush(stdout);
            _exit(met ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        allMet = allMet && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::filesystem::remove_all(folder);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::printf("%s\n", allMet ? "every key target met" : "some key target MISSED");
    return 0;
}
