// SPDX-License-Identifier: GPL-3.0-or-later
// This machine's own addresses on Windows, from its adapters' list.
// iphlpapi.h needs the types of winsock2.h before it.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "net/local_addresses.h"

// Fetches the adapter list into a buffer that grows on demand, then collects the distinct IPv4
// addresses of the adapters that are up and not loopback. An adapter can hold several addresses,
// hence the inner loop.
std::vector<std::string> localAddresses() {
    std::vector<std::string> found;
    ULONG size = 16 * 1024;
    // The list's nodes and the addresses they point to lie inside this buffer, so it must stay
    // unchanged during the walk.
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // When the buffer is too small the call puts the size it needs in size, and the next round
    // resizes to that.
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        rc = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (rc != NO_ERROR) return found;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next) {
            if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
            if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
            if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
        }
    }
    return found;
}
