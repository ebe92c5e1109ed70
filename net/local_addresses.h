// SPDX-License-Identifier: GPL-3.0-or-later
// This machine's own addresses, for a host to tell its player what the guest joins.
#pragma once
#include <string>
#include <vector>

// The IPv4 addresses of the network interfaces that are up, loopback left out, in the order
// the system lists them ("192.0.2.7"); empty when there are none or they cannot be read.
std::vector<std::string> localAddresses();
