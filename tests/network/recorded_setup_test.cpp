// SPDX-License-Identifier: GPL-3.0-or-later
// What the two sides of a network race record of its set-up: the host's answers reach the guest
// as the set-up took them, so both recordings hold those answers, line for line, however the
// host's dialogue got there (answers it read again, a negative speed given as a flag).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/net_processes.h"
#include "support/files.h"

namespace {

std::vector<std::string> answerLinesOf(const std::string& demo) {
    std::vector<std::string> out;
    for (const std::string& line : linesOf(demo))
        if (line.rfind("answer ", 0) == 0) out.push_back(line.substr(7));
    return out;
}

// A headless replay in the host's folder (which has the track): its trace.
std::string replayTrace(const std::string& folder, const std::string& demo) {
    std::filesystem::copy_file(demo, folder + "/replayed.demo", std::filesystem::copy_options::overwrite_existing);
    Process p(folder, duoraceBinary, {"--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"});
    EXPECT_EQ(p.finish(30), 0) << p.err();
    return fileText(folder + "/replayed.trace");
}

}  // namespace

TEST(NetworkRecording, HostAndGuestRecordTheSameAnswersOfTheSetUp) {
    TempDir dir;
    const std::string host = gameFolder("host");
    const std::string guest = gameFolder("guest", {"b.ort"});
    // The arrow is answered "x" first and the weather "q" first, both read again; the speed is
    // a flag below.
    writeFileText(host + "/h.demo",
                  "demo 1\nseeds 16838 424304\nanswer 2\nanswer x\nanswer a\nanswer b\nanswer qo\n"
                  "keys 40 0 75\nkeys 300 0 77\nkeys 600 27\n");
    writeFileText(guest + "/g.demo", "demo 1\nseeds 1 2\nkeys 10 0 77\nkeys 5000 27\n");
    Process h(host, duoraceBinary,
              {"--host", "0", "--headless", "--replay", "h.demo", "--speed", "-5", "--trace", "t", "--record", "r",
               "--net-delay=1000"});
    const int port = h.port(true, 5);
    ASSERT_GT(port, 0) << h.err();
    Process g(guest, duoraceBinary,
              {"--join", "127.0.0.1:" + std::to_string(port), "--headless", "--replay", "g.demo", "--trace", "t",
               "--record", "r", "--net-delay=1000"});
    ASSERT_EQ(g.finish(60), 0) << h.err() << g.err();
    ASSERT_EQ(h.finish(10), 0) << h.err() << g.err();
    const std::string trace = fileText(host + "/t");
    ASSERT_GT(lineCount(host + "/t"), 600u);
    EXPECT_TRUE(fileText(guest + "/t") == trace);
    // The set-up's answers: the arrow and the weather as the dialogue took them, the speed as
    // the race uses it (a set-up carries no negative speed).
    const std::vector<std::string> expected{"2", "a", "b", "0", "o"};
    EXPECT_EQ(answerLinesOf(fileText(host + "/r")), expected);
    EXPECT_EQ(answerLinesOf(fileText(guest + "/r")), expected);
    EXPECT_TRUE(replayTrace(host, host + "/r") == trace);
    EXPECT_TRUE(replayTrace(host, guest + "/r") == trace);
}
