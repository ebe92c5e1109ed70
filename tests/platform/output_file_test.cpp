// SPDX-License-Identifier: GPL-3.0-or-later
// The output files' promises, in-process: a replaced file keeps its permissions and is replaced
// whole or not at all, a failed write leaves the old file and no temporary file, devices and
// FIFOs are written as they are, folders, sockets and missing folders are refused, a link at
// the name is replaced and never followed, and a new file never takes a name already there.
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Uses stat, so a symlink reports the mode of what it leads to. The mask drops the file type bits
// and keeps the permissions with setuid, setgid and sticky. If stat fails, the test is marked
// failed and the zeroed struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Writes to regular files fail past this many bytes while it lives (EFBIG), as on a disk that
// fills up: the failure comes from the kernel at the write, not from the code under test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write past
        // the limit returns EFBIG instead, which the code under test can report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as saved, so the destructor may
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler, so the signal is still ignored for as long as the
    // low limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, at the end of its own life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

class OutputFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // umask sets the new mask and returns the old one, so this initializer does both before each
    // test body runs. The mask belongs to the whole process, hence the restore in TearDown, which
    // also undoes the masks a test sets itself.
    mode_t savedMask = ::umask(022);
    void TearDown() override { ::umask(savedMask); }
};

}  // namespace

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmasks) {
    struct Case {
        const char* what;
        bool exists;
        mode_t oldMode;
        mode_t mask;
        mode_t expected;
    };
    // A new file gets 0666 without the mask's bits: 022 gives 0644, 077 gives 0600, 002 gives
    // 0664. The existing files pair modes with masks that would change them: 0640 under 077 would
    // come out as 0600 if the mask were applied to the replacement.
    const Case cases[] = {
        {"private", true, 0600, 022, 0600},
        {"read by the group", true, 0640, 077, 0640},
        {"read by everyone", true, 0644, 077, 0644},
        {"executable", true, 0755, 022, 0755},
        {"read-only for its owner", true, 0400, 022, 0400},
        {"new, umask 022", false, 0, 022, 0644},
        {"new, umask 077", false, 0, 077, 0600},
        {"new, umask 002", false, 0, 002, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file, so neither the mode nor the text of the case before
        // carries over. Removing a missing file is no error here.
        fs::remove("out");
        if (c.exists) {
            writeText("out", "old");
            ASSERT_EQ(::chmod("out", c.oldMode), 0);
        }
        ::umask(c.mask);
        std::string error;
        ASSERT_TRUE(writeOutputFile("out", "new", error)) << error;
        EXPECT_EQ(readText("out"), "new");
        EXPECT_EQ(modeOf("out"), c.expected);
    }
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAsItWasAndNoTemporaryFile) {
    // Far more than the 4096 bytes allowed below, so each way of writing must hit the limit.
    const std::string big(100000, 'n');
    struct Case {
        const char* what;
        bool (*write)(const std::string& bytes, std::string& error);
    };
    const Case cases[] = {
        {"written at once",
         [](const std::string& bytes, std::string& error) { return writeOutputFile("out", bytes, error); }},
        {"written in pieces",
         [](const std::string& bytes, std::string& error) {
             OutputFile f;
             if (!outputOpen(f, "out")) return false;
             // The write stands before "&& ok", so the remaining pieces are still offered after a
             // failure, and outputFinish is called in any case. The error read at the end must
             // still name the failure that came first.
             bool ok = true;
             for (std::size_t at = 0; at < bytes.size(); at += 1000)
                 ok = outputWrite(f, std::string_view(bytes).substr(at, 1000)) && ok;
             ok = outputFinish(f) && ok;
             error = f.error;
             return ok;
         }},
        {"written through the stream",
         [](const std::string& bytes, std::string& error) {
             OutputFile f;
             if (!outputOpen(f, "out")) return false;
             std::FILE* s = outputStream(f);
             if (!s) return false;
             // The stream's buffer hides the failing write until it is flushed at the end.
             std::fwrite(bytes.data(), 1, bytes.size(), s);
             // The results of fwrite and fputs are ignored on purpose: outputFinish alone has to
             // notice that the stream failed.
             std::fputs("more", s);
             const bool ok = outputFinish(f);
             error = f.error;
             return ok;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("out", "the old text");
        ASSERT_EQ(::chmod("out", 0640), 0);
        const std::vector<std::string> before = directoryNames();
        std::string error;
        bool written;
        {
            // The limit lives only for the write under test. It is lifted before the checks, so
            // they run under the normal limit.
            const FileSizeLimit limit(4096);
            written = c.write(big, error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "File too large");
        EXPECT_EQ(readText("out"), "the old text");
        EXPECT_EQ(modeOf("out"), 0640u);
        EXPECT_EQ(directoryNames(), before) << "a temporary file is left";
    }
}

TEST_F(OutputFileTest, TheTemporaryFileIsBesideTheTargetUntilTheOutputEnds) {
    fs::create_directory("sub");
    writeText("sub/out", "old");
    struct Case {
        const char* what;
        void (*end)(OutputFile& f);
        const char* left;  // the target's text after the end
    };
    const Case cases[] = {
        {"finished", [](OutputFile& f) { EXPECT_TRUE(outputFinish(f)) << f.error; }, "new"},
        {"discarded", [](OutputFile& f) { outputDiscard(f); }, "old"},
        {"on a way out", [](OutputFile&) { removeOutputTemporaries(); }, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("sub/out", "old");
        OutputFile f;
        ASSERT_TRUE(outputOpen(f, "sub/out")) << f.error;
        ASSERT_TRUE(outputWrite(f, "new"));
        // Beside the target, so the rename onto it is atomic; the target untouched so far.
        EXPECT_EQ(fs::path(f.temp).parent_path(), fs::path("sub"));
        EXPECT_TRUE(fs::is_regular_file(f.temp));
        EXPECT_EQ(readText("sub/out"), "old");
        // Copied before the output ends, so the check below does not depend on what ending does to
        // f.temp.
        const std::string temp = f.temp;
        c.end(f);
        EXPECT_FALSE(fs::exists(temp));
        EXPECT_EQ(readText("sub/out"), c.left);
        // removeOutputTemporaries is not given f, so this case still has to end f itself. The
        // listing that follows shows that the late discard leaves the target alone.
        if (std::string(c.what) == "on a way out") outputDiscard(f);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("sub")) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"out"});
    }
}

TEST_F(OutputFileTest, WhatCannotBeAnOutputIsRefusedWithItsReason) {
    fs::create_directory("folder");
    fs::create_symlink("folder", "folder-link");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "sock");
    // Binding a Unix socket to a path creates the socket's entry in the folder, which the "sock"
    // case needs.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    struct Case {
        const char* path;
        const char* error;
    };
    // The FIFO has no reader, so an ordinary blocking open for writing would hang the test; the
    // refusal has to come at once. A link to a folder is refused like the folder, and is not
    // replaced as a link to a file is.
    const Case cases[] = {
        {"folder", "it is a folder"},
        {"folder-link", "it is a folder"},
        {"out/", "it names a folder"},
        {"sock", "it is neither a file nor a character device nor a FIFO"},
        {"missing/out", "its folder does not exist"},
        {"fifo", "it is a FIFO nobody reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> before = directoryNames();
        std::string error;
        EXPECT_FALSE(writeOutputFile(c.path, "bytes", error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(directoryNames(), before);
    }
    EXPECT_TRUE(fs::is_fifo("fifo"));
    EXPECT_TRUE(fs::is_socket("sock"));
    ::close(sock);
}

TEST_F(OutputFileTest, DevicesAndFifosAreWrittenAsTheyAre) {
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    // O_NONBLOCK lets the read end open before there is a writer. Held open, it gives the FIFO its
    // reader and keeps the written bytes until they are read below.
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink("/dev/null", "null-link");
    for (const char* path : {"/dev/null", "null-link", "fifo"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_TRUE(writeOutputFile(path, "bytes", error)) << error;
    }
    char got[16] = {};
    // "bytes" is five bytes long, and the zeroed buffer of 16 ends the string after them.
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got), "bytes");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo("fifo"));
    EXPECT_TRUE(fs::is_symlink("null-link"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // No other name appears, and the links and the FIFO are still what they were: nothing was
    // renamed over them.
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"fifo", "null-link"}));
}

// A link at the output's name is replaced by the output: whatever it led to stays as it was.
TEST_F(OutputFileTest, ALinkAtTheNameIsReplacedAndNeverFollowed) {
    writeText("victim", "the victim's text");
    ASSERT_EQ(::chmod("victim", 0600), 0);
    fs::create_symlink("victim", "link");
    // Opening this link with O_CREAT would create "nowhere"; the check at the end shows that it
    // was not.
    fs::create_symlink("nowhere", "dangling");
    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(writeOutputFile(name, "output", error)) << error;
        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_EQ(readText(name), "output");
    }
    EXPECT_EQ(readText("victim"), "the victim's text");
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"dangling", "link", "victim"}));
}

TEST_F(OutputFileTest, ANewFileTakesTheFirstNameNothingHas) {
    writeText("shot.png", "taken");
    // A dangling link counts as taken although fs::exists, which follows links, would say false.
    // With the file and the folder, shot.png, shot-2.png and shot-3.png are all occupied, so the
    // first free name is shot-4.png.
    fs::create_symlink("nowhere", "shot-2.png");
    fs::create_directory("shot-3.png");
    std::string path, error;
    ASSERT_TRUE(writeNewFile(".", "shot", ".png", "picture", path, error)) << error;
    EXPECT_EQ(path, "./shot-4.png");
    EXPECT_EQ(readText("shot-4.png"), "picture");
    EXPECT_EQ(readText("shot.png"), "taken");
    EXPECT_TRUE(fs::is_symlink("shot-2.png"));
    EXPECT_FALSE(fs::exists("nowhere"));
    ASSERT_TRUE(writeNewFile(".", "other", ".png", "second", path, error)) << error;
    EXPECT_EQ(path, "./other.png");
    EXPECT_FALSE(writeNewFile("missing", "shot", ".png", "picture", path, error));
    EXPECT_EQ(error, "No such file or directory");
    // A write that fails leaves no half file under the name.
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(writeNewFile(".", "big", ".png", std::string(100000, 'p'), path, error));
    }
    EXPECT_EQ(error, "File too large");
    EXPECT_FALSE(fs::exists("big.png"));
}

TEST_F(OutputFileTest, SameFileKnowsTheNamesOfOneFile) {
    writeText("a", "x");
    writeText("b", "x");
    fs::create_hard_link("a", "hard");
    fs::create_symlink("a", "soft");
    struct Case {
        const char* x;
        const char* y;
        bool same;
    };
    // "a" and "b" hold the same text yet differ, so identity counts and not content. A missing
    // file is not the same as anything, even under its own name.
    const Case cases[] = {
        {"a", "a", true},  {"a", "./a", true},      {"a", "hard", true},           {"a", "soft", true},
        {"a", "b", false}, {"a", "missing", false}, {"missing", "missing", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sameFile(c.x, c.y), c.same) << c.x << " " << c.y;
}
