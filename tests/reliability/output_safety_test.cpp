// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs against a hostile or failing file system: links planted where a temporary file
// used to go, devices and FIFOs as targets, folders, a disk that fills up, a standard output
// that cannot be written, names of files the game reads, names too long for a suffix. Every
// case runs the real program; what it may not touch is checked byte for byte afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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

// Speed 0, so every car moves in every pass, and Esc at pass `passes`.
std::string longDemo(int passes) {
    return "demo 1\nseeds 1 2\nanswer 0\nanswer n\nanswer \nanswer 0\nanswer s\nkeys " + std::to_string(passes) +
           " 27\n";
}

struct Output {
    const char* flag;
    const char* looksLike;  // how the file written starts
};
const Output outputs[] = {{"--record", "demo 1\n"}, {"--screenshot", "\x89PNG"}, {"--trace", "1 "}};

ProgramRun race(const std::vector<std::string>& more, int passes = 2) {
    writeText("d.demo", longDemo(passes));
    std::vector<std::string> args = {"--headless", "--replay", "d.demo"};
    args.insert(args.end(), more.begin(), more.end());
    return runBinary(DUORACE_BINARY, args, "", 10.0);
}

// The results of the demo raced with no output.
std::string plainResults(int passes = 2) { return race({}, passes).out; }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(OutputSafety, PlantedLinksAreNeverFollowedAndTheOutputIsWhereItWasAsked) {
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.flag);
        TempDir dir;
        writeRaceFiles();
        writeText("victim", "precious");
        // A link at the old temporary name, one at the output's own name, and the player's
        // own file of that temporary name.
        fs::create_symlink(dir.path() + "/victim", "out.tmp");
        fs::create_symlink(dir.path() + "/victim", "linked");
        writeText("mine.tmp", "my notes");
        const ProgramRun a = race({o.flag, "out"});
        const ProgramRun b = race({o.flag, "linked"});
        const ProgramRun c = race({o.flag, "mine"});
        EXPECT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.err;
        EXPECT_EQ(c.exitCode, 0) << c.err;
        EXPECT_EQ(readText("victim"), "precious");
        EXPECT_EQ(readText("mine.tmp"), "my notes");
        EXPECT_TRUE(fs::is_symlink("out.tmp"));
        for (const char* name : {"out", "linked", "mine"}) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
            EXPECT_TRUE(startsWith(readText(name), o.looksLike)) << name;
        }
        // Nothing else is left behind: no temporary file, hidden or not.
        std::vector<std::string> names = directoryNames();
        names.erase(
            std::remove_if(names.begin(), names.end(),
                           [](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".ksp"; }),
            names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"d.demo", "linked", "mine", "mine.tmp", "out", "out.tmp", "victim",
                                                   "zakl.ort"}));
    }
}

// A device is written through, never replaced by a file: a private copy of /dev/null (needs
// root for mknod) and of /dev/full, and a FIFO with a reader.
TEST(OutputSafety, DevicesAndFifosStayWhatTheyAre) {
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.flag);
        TempDir dir;
        writeRaceFiles();
        const std::string results = plainResults();
        if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
            const ProgramRun run = race({o.flag, "null"});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, results);
            struct stat st {};
            ASSERT_EQ(::lstat("null", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, makedev(1, 3));
        }
        // A device that takes nothing: the results are printed, the failure named, exit 2.
        {
            const ProgramRun run = race({o.flag, "/dev/full"});
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_EQ(run.out, results);
            EXPECT_NE(run.err.find("/dev/full"), std::string::npos) << run.err;
            EXPECT_TRUE(fs::is_character_file("/dev/full"));
        }
        ASSERT_EQ(::mkfifo("fifo", 0600), 0);
        // The test holds a writer end of its own, so the reader sees the end only when it
        // closes it after the run.
        const int readEnd = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int ownWriter = ::open("fifo", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(readEnd, 0);
        ASSERT_GE(ownWriter, 0);
        ::fcntl(readEnd, F_SETFL, 0);
        std::string got;
        std::thread reader([&] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(readEnd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
            ::close(readEnd);
        });
        const ProgramRun run = race({o.flag, "fifo"});
        ::close(ownWriter);
        reader.join();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(startsWith(got, o.looksLike));
        EXPECT_TRUE(fs::is_fifo("fifo"));
        // A FIFO nobody reads is refused without waiting: the trace before the dialogue, the
        // others when they are written, after the results.
        const ProgramRun unread = race({o.flag, "fifo"});
        EXPECT_EQ(unread.exitCode, 2);
        EXPECT_EQ(unread.out, std::string(o.flag) == "--trace" ? "" : results);
        EXPECT_NE(unread.err.find("nobody reads"), std::string::npos) << unread.err;
    }
}

// A FIFO's reader that goes away in the middle of the race costs that output alone: the
// results are printed, the other outputs written, the failure named ("Broken pipe"), exit 2.
TEST(OutputSafety, AFifoWhoseReaderLeavesCostsOnlyThatOutput) {
    TempDir dir;
    writeRaceFiles();
    const std::string results = plainResults(3000);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    // Not inherited by the program, which would hold the FIFO open for reading itself. The
    // test's own writer end keeps the reader waiting for the program's bytes.
    const int readEnd = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int ownWriter = ::open("fifo", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    ASSERT_GE(ownWriter, 0);
    ::fcntl(readEnd, F_SETFL, 0);
    std::thread reader([&] {
        // A little of the trace, then the reader is gone.
        char buf[1000];
        std::size_t got = 0;
        while (got < sizeof buf) {
            const ssize_t n = ::read(readEnd, buf, sizeof buf - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(readEnd);
    });
    // The program starts with SIGPIPE at its default, as from a shell (the test ignores it).
    writeText("d.demo", longDemo(3000));
    const ProgramRun run = runBinary("/usr/bin/env",
                                     {"--default-signal=PIPE", DUORACE_BINARY, "--headless", "--replay", "d.demo",
                                      "--trace", "fifo", "--record", "r.demo", "--screenshot", "s.png"},
                                     "", 10.0);
    reader.join();
    ::close(ownWriter);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, results);
    EXPECT_NE(run.err.find("\"fifo\": Broken pipe"), std::string::npos) << run.err;
    EXPECT_TRUE(startsWith(readText("r.demo"), "demo 1\n"));
    EXPECT_TRUE(startsWith(readText("s.png"), "\x89PNG"));
    EXPECT_TRUE(fs::is_fifo("fifo"));
}

// A rename that the file system refuses (here an immutable target, as another user's file in
// a sticky folder would be): the failure is reported, exit code 2, the old file and the other
// outputs are there, and no temporary file is left. It used to be removed and the error lost.
TEST(OutputSafety, ARefusedRenameIsReportedAndLeavesTheOldFile) {
    TempDir dir;
    writeRaceFiles();
    writeText("r.demo", "old demo\n");
    const int fd = ::open("r.demo", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no immutable files here";
    }
    struct Mutable {
        int fd;
        ~Mutable() {
            int f = 0;
            ::ioctl(fd, FS_IOC_GETFLAGS, &f);
            f &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &f);
            ::close(fd);
        }
    } undo{fd};
    const std::string results = plainResults();
    const ProgramRun run = race({"--record", "r.demo", "--trace", "t.txt"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, results);
    EXPECT_NE(run.err.find("cannot write the demo \"r.demo\": Operation not permitted"), std::string::npos) << run.err;
    EXPECT_EQ(readText("r.demo"), "old demo\n");
    EXPECT_TRUE(startsWith(readText("t.txt"), "1 "));
    std::vector<std::string> names = directoryNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
}

// Refused before anything starts, with the reason, and every file as it was.
TEST(OutputSafety, NamesThatCannotBeOutputsAreRefusedBeforeTheDialogue) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", {"--record", "demos"}, "folder"},
        {"a folder by its slash", {"--record", "demos/"}, "folder"},
        {"a missing folder", {"--trace", "missing/t.txt"}, "folder does not exist"},
        {"the default track", {"--trace", "zakl.ort"}, "default track"},
        {"the default track by another path", {"--screenshot", "./demos/../zakl.ort"}, "default track"},
        {"the demo replayed", {"--record", "d.demo"}, "demo this run reads"},
        {"the demo through a link", {"--record", "d-link"}, "demo this run reads"},
        {"one name for two outputs", {"--trace", "same", "--record", "same"}, "another output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeRaceFiles();
        fs::create_directory("demos");
        fs::create_symlink("d.demo", "d-link");
        writeText("d.demo", longDemo(2));
        const std::vector<std::uint8_t> track = readFile("zakl.ort");
        const std::vector<std::string> before = directoryNames();
        const ProgramRun run = race(c.flags);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(directoryNames(), before);
        EXPECT_EQ(readFile("zakl.ort"), track);
        EXPECT_EQ(readText("d.demo"), longDemo(2));
        EXPECT_TRUE(fs::is_empty("demos"));
    }
}

// The longest name a folder takes is an output name like any other.
TEST(OutputSafety, ANameOfTheLongestLengthIsWritten) {
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.flag);
        TempDir dir;
        writeRaceFiles();
        const std::string name(255, 'n');
        const ProgramRun run = race({o.flag, name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(startsWith(readText(name), o.looksLike));
    }
}

// A run that fails leaves an old output as it was; a trace too, which is written during the
// race.
TEST(OutputSafety, AFailedRunKeepsTheOldTrace) {
    TempDir dir;
    writeRaceFiles();
    writeText("t.txt", "old trace\n");
    std::remove("car12.ksp");
    const ProgramRun run = race({"--trace", "t.txt"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(readText("t.txt"), "old trace\n");
    std::vector<std::string> names = directoryNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
}

// A disk that fills up during the race: a small tmpfs (needs root) holds the trace. The
// results are printed, the trace's failure is named, exit code 2, the old trace stays, and the
// screenshot and the recording on another disk are written.
TEST(OutputSafety, AFullDiskCostsOnlyTheOutputOnIt) {
    TempDir dir;
    writeRaceFiles();
    fs::create_directory("small");
    if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs mount here";
    struct Unmount {
        ~Unmount() { ::umount2("small", MNT_DETACH); }
    } unmount;
    writeText("small/t.txt", "old trace\n");
    const std::string results = plainResults(3000);
    const ProgramRun run = race({"--trace", "small/t.txt", "--screenshot", "s.png", "--record", "r.demo"}, 3000);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, results);
    EXPECT_NE(run.err.find("small/t.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left"), std::string::npos) << run.err;
    EXPECT_EQ(readText("small/t.txt"), "old trace\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("small"), fs::directory_iterator()), 1);
    EXPECT_TRUE(startsWith(readText("s.png"), "\x89PNG"));
    EXPECT_TRUE(startsWith(readText("r.demo"), "demo 1\n"));
}

// A standard output that cannot be written: the outputs are written all the same, and the
// lost results are reported with exit code 2.
TEST(OutputSafety, AStandardOutputThatFailsIsExitCodeTwo) {
    for (const char* redirect : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(redirect);
        TempDir dir;
        writeRaceFiles();
        writeText("d.demo", longDemo(2));
        const ProgramRun run = runBinary("/bin/sh",
                                         {"-c", std::string("exec \"$0\" \"$@\" ") + redirect, DUORACE_BINARY,
                                          "--headless", "--replay", "d.demo", "--record", "r.demo", "--trace", "t.txt"},
                                         "", 10.0);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("cannot write the results"), std::string::npos) << run.err;
        EXPECT_TRUE(startsWith(readText("r.demo"), "demo 1\n"));
        EXPECT_TRUE(startsWith(readText("t.txt"), "1 "));
    }
}

}  // namespace
