// SPDX-License-Identifier: GPL-3.0-or-later
// A host against peers that are broken or hostile (tests/network/hostile): a guest whose keys
// or hashes cannot be those of a race. The host ends what cannot be a race.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "network/net_processes.h"
#include "support/fixtures.h"

namespace {

const std::string netDelay = "--net-delay=1000";

std::string hostDemo(long esc) {
    return demoText(16838, 424304, "b", 10, {{40, "0 75"}, {420, "0 77"}, {1200, "0 75"}, {esc, "27"}});
}

struct Host {
    std::string folder;
    std::unique_ptr<Process> process;
    int port = -1;
    explicit Host(long esc) : folder(gameFolder("host")) {
        writeFileText(folder + "/h.demo", hostDemo(esc));
        process = std::make_unique<Process>(
            folder, duoraceBinary,
            std::vector<std::string>{"--host", "0", "--headless", "--replay", "h.demo", "--trace", "t", netDelay});
        port = process->port(true, 10);
    }
};

std::unique_ptr<Process> hostile(const std::string& name, int port, const std::vector<std::string>& mode) {
    const std::string folder = gameFolder(name);
    std::vector<std::string> args{"--to", std::to_string(port), "--for", "60"};
    args.insert(args.end(), mode.begin(), mode.end());
    return std::make_unique<Process>(folder, hostilePeerBinary, args);
}

}  // namespace

TEST(HostilePeers, AGuestWhoseKeysOrHashesCannotBeARaceEndsIt) {
    const struct {
        const char* mode;
        long hostEsc;
        const char* message;
    } cases[] = {
        // Kept, these would grow the host by megabytes a second.
        {"far-keys", 3000, "the guest sent keys that do not fit the race; the race ends\n"},
        // Never checked, and the host's own hashes would pile up.
        {"no-hashes", 50'000'000, "the guest's race hashes fall far behind; desync at pass 32\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        Host host(c.hostEsc);
        ASSERT_GT(host.port, 0) << host.process->err();
        const auto peer = hostile("peer", host.port, {c.mode});
        ASSERT_TRUE(peer->waitFor(false, "started", 20)) << peer->out() << host.process->err();
        EXPECT_EQ(host.process->finish(60), 5) << host.process->err();
        EXPECT_NE(host.process->err().find(c.message), std::string::npos) << host.process->err();
        EXPECT_EQ(peer->finish(20), 0) << peer->out();
    }
}
