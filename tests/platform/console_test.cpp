// SPDX-License-Identifier: GPL-3.0-or-later
// The console of the set-up dialogue: whole-number, line and single-key reads from fd 0 (run in
// a child process whose stdin is a pipe).
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

struct ChildResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string s;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

int scratchFile() {
    char name[] = "/tmp/duorace-console-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    return fd;
}

// Runs body in a child whose stdin is a pipe holding input (then closed), and collects what
// it wrote and how it ended.
ChildResult runWithStdin(const std::string& input, const std::function<void()>& body) {
    int in[2];
    if (::pipe(in) != 0) return {};
    const int outFd = scratchFile();
    const int errFd = scratchFile();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(in[1]);
        ::dup2(in[0], 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        resetConsole();
        body();
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(in[0]);
    // Small inputs fit in the pipe at once; the child reads them at its own pace.
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readAll(outFd);
    r.err = readAll(errFd);
    ::close(outFd);
    ::close(errFd);
    return r;
}

// Reads a whole number, then the next line, and prints "NUMBER|LINE".
void numberThenLine() {
    std::printf("%d|", consoleReadInt());
    std::fflush(stdout);
    const std::string line = consoleReadLine();
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void twoLines() {
    for (int i = 0; i < 2; ++i) {
        const std::string line = consoleReadLine();
        std::printf("[");
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::printf("]");
        std::fflush(stdout);
    }
}

constexpr int badNumber = 106;
constexpr int inputEnded = 3;

}  // namespace

TEST(ConsoleNumberRead, TableOfAnswers) {
    struct Case {
        std::string input;
        std::string out;
        int exitCode;
    };
    const std::string longTail(300, 'x');
    const Case cases[] = {
        {"42\nNEXT\n", "42|NEXT", 0},
        {"  \t 42\nNEXT\n", "42|NEXT", 0},
        {"\n\n   \n\t\n7\nNEXT\n", "7|NEXT", 0},  // empty and blank lines skipped
        {"12 abc\nNEXT\n", "12|NEXT", 0},         // the rest of the line is discarded
        {"5 6\nNEXT\n", "5|NEXT", 0},
        {"8 " + longTail + "\nNEXT\n", "8|NEXT", 0},  // also a rest longer than a line
        {"+5\nNEXT\n", "5|NEXT", 0},
        {"-5\nNEXT\n", "-5|NEXT", 0},
        {"007\nNEXT\n", "7|NEXT", 0},
        {"-0\nNEXT\n", "0|NEXT", 0},
        {"-32768\nNEXT\n", "-32768|NEXT", 0},
        {"32767\nNEXT\n", "32767|NEXT", 0},
        {"+32767\nNEXT\n", "32767|NEXT", 0},
        {"-000000000000000000000032768\nNEXT\n", "-32768|NEXT", 0},
        // A number is read whatever the length of its line: nothing is cut at 255 characters.
        {std::string(253, ' ') + "123\nNEXT\n", "123|NEXT", 0},
        {std::string(1000, '\t') + "-45 " + longTail + "\nNEXT\n", "-45|NEXT", 0},
        {std::string(300, '0') + "5\nNEXT\n", "5|NEXT", 0},
        {"+" + std::string(70000, '0') + "32767\nNEXT\n", "32767|NEXT", 0},
        {std::string(254, ' ') + "12x\nNEXT\n", "", badNumber},
        {std::string(100000, '\n') + "6\nNEXT\n", "6|NEXT", 0},
        {"7\r", "7|", inputEnded},         // a "\r" before the end of input ends the line
        {" \r 7\nNEXT\n", "", badNumber},  // elsewhere it is a byte of the line
        {"12\r\nNEXT\r\n", "12|NEXT", 0},  // "\r\n" ends a line like "\n"
        {"\r\n\r\n 9\r\nNEXT\n", "9|NEXT", 0},
        {"-32769\n", "", badNumber},
        {"32768\n", "", badNumber},
        {"99999999999999999999999999999\n", "", badNumber},
        {"12abc\n", "", badNumber},
        {"abc\n", "", badNumber},
        {"-\n", "", badNumber},
        {"+\n", "", badNumber},
        {"--5\n", "", badNumber},
        {"1.5\n", "", badNumber},
        {"0x10\n", "", badNumber},
        {"1,5\n", "", badNumber},
        {std::string("4\0\n", 3), "", badNumber},  // a NUL byte is not a blank
        {std::string("\0 4\n", 4), "", badNumber},
        {"1\x01\n", "", badNumber},
        {"\x1b\n", "", badNumber},
        {"33", "33|", inputEnded},    // end of input after the number
        {"   \n\n", "", inputEnded},  // end of input before any number
        {"", "", inputEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        const ChildResult r = runWithStdin(c.input, numberThenLine);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        if (c.exitCode == badNumber) {
            EXPECT_EQ(r.err.rfind("Runtime error 106 at ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.substr(r.err.size() - 2), ".\n") << r.err;
        }
        if (c.exitCode == inputEnded) {
            EXPECT_NE(r.err.find("end of input"), std::string::npos) << r.err;
        }
    }
}

TEST(ConsoleLineRead, TableOfLines) {
    struct Case {
        std::string input;
        std::string out;
        int exitCode;
    };
    const Case cases[] = {
        {"abc\ndef\n", "[abc][def]", 0},
        {"abc\r\ndef\r\n", "[abc][def]", 0},
        {"\nx\n", "[][x]", 0},
        {"  padded  \nx\n", "[  padded  ][x]", 0},  // kept as typed
        {"a\rb\nx\n", "[a\rb][x]", 0},              // only the "\r" before the line end goes
        {std::string(300, 'y') + "\nnext\n", "[" + std::string(255, 'y') + "][next]", 0},
        {std::string(255, 'y') + "\r\nnext\n", "[" + std::string(255, 'y') + "][next]", 0},
        {std::string(256, 'y') + "\r\nnext\n", "[" + std::string(255, 'y') + "][next]", 0},
        {std::string("a\0b\nnext\n", 9), std::string("[a\0b][next]", 11), 0},
        {"a\x01"
         "b\nnext\n",
         "[a\x01"
         "b][next]",
         0},
        {"last", "[last]", inputEnded},  // a last line without its line end
        {"", "", inputEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input \"" + c.input.substr(0, 20) + "\"");
        const ChildResult r = runWithStdin(c.input, twoLines);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(ConsoleKeyRead, NextByteOfPipedInputEnterAsThirteen) {
    const ChildResult r = runWithStdin("Sw\n\rq", [] {
        for (int i = 0; i < 6; ++i) {
            std::printf("%d ", consoleReadKey());
            std::fflush(stdout);
        }
    });
    EXPECT_EQ(r.out, "83 119 13 13 113 ");
    EXPECT_EQ(r.exitCode, inputEnded);
    EXPECT_NE(r.err.find("end of input"), std::string::npos);
}

TEST(ConsoleMixedReads, LineKeyAndNumberReadsShareOneStream) {
    // The dialogue's order: number, line, line, number, keys.
    const ChildResult r = runWithStdin("3\n-1\n2\nA\na\n\n100\nSw", [] {
        int n;
        do n = consoleReadInt();
        while (n < 0 || n > 2);
        std::printf("%d|", n);
        std::string arrow;
        do arrow = consoleReadLine();
        while (arrow != "a" && arrow != "n");
        std::printf("%s|", arrow.c_str());
        std::printf("[%s]|", consoleReadLine().c_str());
        std::printf("%d|", consoleReadInt());
        int key;
        do key = consoleReadKey();
        while (key != 'w');
        std::printf("%c", key);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "2|a|[]|100|w");
}

TEST(ConsoleWrite, TextAndLineEndsGoOutAsWritten) {
    const ChildResult r = runWithStdin("", [] {
        consoleWrite("Hrac : (0,1,2)");
        std::printf("%d", consoleAtLineStart() ? 1 : 0);
        consoleWriteLn();
        std::printf("%d", consoleAtLineStart() ? 1 : 0);
        consoleWrite("x\n");
        std::printf("%d", consoleAtLineStart() ? 1 : 0);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Hrac : (0,1,2)0\n1x\n1");
}
