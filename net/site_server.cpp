// SPDX-License-Identifier: GPL-3.0-or-later
// The site's files by a request's path: the path is judged as text first (every segment a
// plain name, nothing hidden), then the real path of the file must lie in the real folder.
#include "net/site_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/game_folders.h"

namespace {

// One row of the table below: a name's ending, dot included, and the content type sent for it.
struct Kind {
    const char* suffix;
    const char* mime;
};

// What the site holds; anything else is not served.
constexpr Kind kinds[] = {{".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
                          {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
                          {".data", "application/octet-stream"}, {".png", "image/png"},
                          {".ksp", "application/octet-stream"},  {".ort", "application/octet-stream"},
                          {".json", "application/json"},         {".txt", "text/plain; charset=utf-8"}};

// The ending is compared byte for byte, so "A.PNG" finds nothing. The result points at a string
// literal, so a SiteFile can keep it without owning it; nullptr makes siteFile refuse the request.
const char* mimeOf(const std::string& name) {
    for (const Kind& k : kinds) {
        const std::size_t n = std::strlen(k.suffix);
        if (name.size() > n && name.compare(name.size() - n, n, k.suffix) == 0) return k.mime;
    }
    return nullptr;
}

// Resolves symlinks and dots. It needs an existing path, so "" stands for a missing file as well
// as for any other failure.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// An empty folder is refused first, or the test would look at "/index.html" in the file system's
// root.
bool hasIndex(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && ::stat((folder + "/index.html").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string findSiteFolder(const std::string& given) {
    // A folder given without an index gives "", with no fall back to the search path.
    if (!given.empty()) return hasIndex(given) ? given : std::string();
    for (const std::filesystem::path& folder : gameFileFolders()) {
        std::string site = (folder / "site").string();
        if (hasIndex(site)) return site;
    }
    return {};
}

bool siteFile(const std::string& folder, const std::string& urlPath, SiteFile& file) {
    if (folder.empty() || urlPath.empty() || urlPath[0] != '/') return false;
    const std::string path = urlPath == "/" ? "/index.html" : urlPath;
    // Every segment a plain name: none empty, none starting with a dot (".", "..", hidden
    // files), no backslash, no byte below a blank and no '%' left over from decoding.
    for (std::size_t at = 1; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end == at || path[at] == '.') return false;
        for (std::size_t i = at; i < end; ++i) {
            const auto c = static_cast<unsigned char>(path[i]);
            if (c < 0x20 || c == 0x7f || c == '\\' || c == '%') return false;
        }
        at = end + 1;
    }
    // file.mime is written before the later checks, so file means something only when true is
    // returned.
    file.mime = mimeOf(path);
    if (file.mime == nullptr) return false;
    const std::string root = realPath(folder);
    const std::string real = realPath(folder + path);
    // A shared prefix is not enough: with root "/srv/site", "/srv/site2/a.js" matches nine
    // characters, but the next is '2', not '/'. The size test comes first so that this index
    // exists.
    if (root.empty() || real.size() <= root.size() + 1 || real.compare(0, root.size(), root) != 0 ||
        real[root.size()] != '/')
        return false;
    struct stat info {};
    // A folder named like a file, such as "x.js", ends here.
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The resolved path is handed out, the same one that was compared with the root.
    file.path = real;
    return true;
}

std::string siteAddress(unsigned port) {
    std::string address;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i && address.empty(); i = i->ifa_next) {
            // An interface may carry no address at all, so the pointer is tested before its
            // family.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            // The address is in network order; once swapped, its top byte is the first number, 127
            // for all of 127.x.x.x.
            if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
            char text[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) address = text;
        }
        ::freeifaddrs(list);
    }
    if (address.empty()) {
        // The last byte is kept out of the call and stays zero, so a name cut short still ends.
        char name[256] = {};
        address = ::gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    }
    return "http://" + address + ":" + std::to_string(port) + "/";
}
