// SPDX-License-Identifier: GPL-3.0-or-later
// What a player typed, recorded and replayed: the console reads the answers from a pipe as
// the dialogue does, through the recording around it; the recording is written as a demo file
// and read back, and the replay must give every read the same answer, byte for byte, whatever
// bytes were typed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/demo_file.h"
#include "game/answer_sources.h"
#include "platform/console.h"
#include "support/files.h"

namespace {

// The dialogue's reads: a number, two lines, a number, then keys up to "s".
std::vector<std::string> dialogueReads(AnswerSource& source) {
    std::vector<std::string> got;
    got.push_back(std::to_string(source.readNumber()));
    got.push_back(source.readLine());
    got.push_back(source.readLine());
    got.push_back(std::to_string(source.readNumber()));
    for (;;) {
        const int key = source.readKey();
        got.push_back(std::to_string(key));
        if (key == 's') break;
    }
    return got;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += p + '\0';
    return out;
}

struct TypedRun {
    std::string answers;  // every read's answer, NUL-separated
    std::string demo;     // the recording as a demo file
    bool ok = false;
};

// A demo's text read back as the game reads a demo file.
bool readDemoText(const std::string& text, Demo& demo, std::string& error) {
    writeText("read.demo", text);
    return readDemoFile("read.demo", demo, error);
}

// Runs the dialogue's reads in a child whose stdin is a pipe holding typed, recording.
TypedRun typeIntoConsole(const std::string& typed) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[1]);
        ::close(out[0]);
        resetConsole();
        ConsoleSource console;
        AnswerRecording kept;
        RecordingSource recording(console, kept);
        const std::string answers = joined(dialogueReads(recording));
        Demo demo{};
        for (const std::string& a : recordedAnswers(kept)) demo.answers.push_back({a, 0});
        demo.keys.push_back({1, 27});
        const std::string file = formatDemo(demo);
        const std::string message = std::to_string(answers.size()) + "\n" + answers + file;
        if (::write(out[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) ::_exit(9);
        ::_exit(0);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (::write(in[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return {};
    ::close(in[1]);
    std::string message;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) message.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    TypedRun run;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    const std::size_t eol = message.find('\n');
    const std::size_t size = std::stoul(message.substr(0, eol));
    run.answers = message.substr(eol + 1, size);
    run.demo = message.substr(eol + 1 + size);
    run.ok = true;
    return run;
}

TEST(RecordedAnswers, AReplayOfARecordingGivesEveryReadTheSameAnswer) {
    struct Case {
        const char* what;
        std::string typed;
    };
    const Case cases[] = {
        {"plain answers", "2\nn\nosm\n12\ns"},
        {"two carriage returns after a track name", "2\nn\nosm\r\r\n12\ns"},
        {"a carriage return inside a name", "2\nn\no\rsm\n12\ns"},
        {"a NUL byte in an answer", std::string("0\na\0\nt\0x\n5\ns", 12)},
        {"escape sequences and a backslash", "0\n\x1b[2J\\x41\nC:\\tracks\\osm\n5\n\x1b\x01s"},
        {"blanks around the answers", "  \n\t 1 and more\n  a  \n\tname\t\n  \n 007 \nxWs"},
        {"a number after 300 blanks", std::string(300, ' ') + "2\nn\n\n" + std::string(300, '0') + "9\ns"},
        {"a long name", "1\nn\n" + std::string(400, 'q') + "\r\n3\r\ns"},
        {"every byte but the line end in a name",
         [] {
             std::string s = "1\nn\n";
             for (int c = 0; c < 256; ++c)
                 if (c != '\n') s.push_back(static_cast<char>(c));
             return s + "\n3\ns";
         }()},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TypedRun typed = typeIntoConsole(c.typed);
        ASSERT_TRUE(typed.ok);
        // The demo file is text: no byte below 32 but the line ends (and tabs).
        for (const char ch : typed.demo) {
            const auto b = static_cast<unsigned char>(ch);
            EXPECT_TRUE(b >= 32 || b == '\n' || b == '\t') << "byte " << int(b) << " in\n" << typed.demo;
        }
        Demo demo;
        std::string error;
        ASSERT_TRUE(readDemoText(typed.demo, demo, error)) << error << "\n" << typed.demo;
        DemoAnswers replay;
        replay.lines.lines = demo.answers;
        replay.demoName = "typed.demo";
        replay.lastLine = demo.lastLine;
        DemoSource source(replay);
        EXPECT_EQ(joined(dialogueReads(source)), typed.answers);
    }
}

// Demo files written by hand: "\xHH" is the byte HH in an answer, any other backslash is
// itself, and one "\r" before the line end goes as on the console.
TEST(RecordedAnswers, TheAnswerEscapeOfDemoFiles) {
    struct Case {
        std::string line;
        std::string text;
    };
    const Case cases[] = {
        {"answer osm\\x0d\n", "osm\r"},
        {"answer a\\x00b\n", std::string("a\0b", 3)},
        {"answer \\x1B[2J\\x5cx41\n", "\x1b[2J\\x41"},
        {"answer C:\\tracks\\x\\xg1\\x4\n", "C:\\tracks\\x\\xg1\\x4"},
        {"answer osm\r\r\n", "osm\r"},
        {"answer osm\r\n", "osm"},
        {"answer  two  \n", " two  "},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Demo demo;
        std::string error;
        ASSERT_TRUE(readDemoText("demo 1\nseeds 1 2\n" + c.line + "keys 1 27\n", demo, error)) << error;
        ASSERT_EQ(demo.answers.size(), 1u);
        EXPECT_EQ(demo.answers[0].text, c.text);
        Demo again;
        ASSERT_TRUE(readDemoText(formatDemo(demo), again, error)) << error;
        ASSERT_EQ(again.answers.size(), 1u);
        EXPECT_EQ(again.answers[0].text, c.text);
    }
}

}  // namespace
