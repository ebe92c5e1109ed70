// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP during the race end it as Esc does: the results are printed, the
// trace, the screenshot and the recording are written, and the exit code is 128 + the signal.
// The recording replays to the very race that was cut short. A second signal ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reliability/race_dir.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// A race of speed 0 whose Esc comes only at the largest pass a demo may hold: minutes long.
const std::string endlessDemo =
    "demo 1\nseeds 1 2\nanswer 0\nanswer n\nanswer \nanswer 0\nanswer s\nkeys 100000000 27\n";

// The size of the trace's temporary file (hidden, beside the trace), or -1 while there is none.
long traceInProgress() {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(".duorace-", 0) == 0) return static_cast<long>(e.file_size());
    return -1;
}

struct Ended {
    int status = -1;  // the wait status, -1 when the program did not end in time
};

// Runs duorace on the endless demo with every output, sends the signals once its race has
// written some of its trace, and waits for the end.
Ended raceAndSignal(const std::vector<int>& sigs) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execl(DUORACE_BINARY, DUORACE_BINARY, "--headless", "--replay", "d.demo", "--trace", "t.txt", "--record",
                "r.demo", "--screenshot", "s.png", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (traceInProgress() <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int sig : sigs) ::kill(pid, sig);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended.status = status;
            return ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return ended;
}

TEST(RaceSignals, ASignalEndsTheRaceAsEscWithEveryOutput) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        writeRaceFiles();
        writeText("d.demo", endlessDemo);
        const Ended ended = raceAndSignal({sig});
        ASSERT_NE(ended.status, -1) << "the race did not end";
        ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
        EXPECT_EQ(WEXITSTATUS(ended.status), 128 + sig) << readText("err.txt");
        EXPECT_EQ(readText("err.txt"), "");
        EXPECT_NE(readText("out.txt").find(" Prvni hrac : "), std::string::npos) << readText("out.txt");
        EXPECT_EQ(readText("s.png").rfind("\x89PNG", 0), 0u);
        EXPECT_EQ(traceInProgress(), -1);
        // The recording holds the Esc at the pass the signal ended, and replays that race.
        const ProgramRun replay =
            runBinary(DUORACE_BINARY, {"--headless", "--replay", "r.demo", "--trace", "t2.txt"}, "", 10.0);
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(replay.out, readText("out.txt"));
        EXPECT_GT(readText("t.txt").size(), 0u);
        EXPECT_EQ(readText("t2.txt"), readText("t.txt"));
    }
}

// Two signals at once: the first ends the race, the second the program, which leaves no
// temporary file behind.
TEST(RaceSignals, ASecondSignalEndsTheProgram) {
    TempDir dir;
    writeRaceFiles();
    writeText("d.demo", endlessDemo);
    writeText("t.txt", "old trace\n");
    const Ended ended = raceAndSignal({SIGINT, SIGINT});
    ASSERT_NE(ended.status, -1) << "the program did not end";
    // Either the race's end was still under way (killed by the second one), or both arrived
    // before the race looked at its keyboard; never a race that goes on.
    if (WIFSIGNALED(ended.status)) {
        EXPECT_EQ(WTERMSIG(ended.status), SIGINT);
        EXPECT_EQ(readText("t.txt"), "old trace\n");
    } else {
        EXPECT_EQ(WEXITSTATUS(ended.status), 128 + SIGINT);
    }
    EXPECT_EQ(traceInProgress(), -1);
}

}  // namespace
