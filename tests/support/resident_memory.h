// SPDX-License-Identifier: GPL-3.0-or-later
// A process's resident memory, for the relay's tests and its benchmark, which watch what the
// rooms cost it. A header only: the benchmark takes it without the test kit.
#pragma once
#include <sys/types.h>

#include <fstream>
#include <string>

// The process's resident memory now in KB (VmRSS of /proc/PID/status), -1 when unknown.
inline long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return -1;
}
