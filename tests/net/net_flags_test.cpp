// SPDX-License-Identifier: GPL-3.0-or-later
// The network flags: what --join and --watch take for a room's code and what for a host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/session.h"

namespace {

NetOptions flags(std::vector<std::string> args) {
    args.insert(args.begin(), "duorace");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    return takeNetFlags(argc, argv.data());
}

// A code is three and three letters or digits; six letters alone may also name a machine on
// the network, which is joined directly unless a relay is named.
TEST(NetFlags, ACodeOrAHostsName) {
    ::setenv("DUORACE_RELAY", "127.0.0.1:9", 1);
    const struct {
        std::vector<std::string> args;
        std::string host, room;
    } cases[] = {
        {{"--join", "server"}, "server", ""},
        {{"--watch", "server:47100"}, "server", ""},
        {{"--join", "server", "--relay", "127.0.0.1"}, "", "SER-VER"},
        {{"--join", "k7q-4mx"}, "", "K7Q-4MX"},
        {{"--join", "K7Q4MX"}, "", "K7Q-4MX"},
        {{"--watch", "abc-def"}, "", "ABC-DEF"},
        {{"--join", "192.0.2.7"}, "192.0.2.7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const NetOptions o = flags(c.args);
        EXPECT_EQ(o.host, c.host);
        EXPECT_EQ(o.room, c.room);
        EXPECT_EQ(o.relay.empty(), c.room.empty());
    }
    ::unsetenv("DUORACE_RELAY");
}

}  // namespace
