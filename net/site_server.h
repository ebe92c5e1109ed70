// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's site as a host serves it on its TCP port: where the folder is, and
// which file a request's path names. Only the site's own files: no listing, nothing outside
// the folder (a "..", an encoded dot that decodes to one, a symlink out), no unknown kind.
#pragma once
#include <string>

// The site folder: the one given (--site DIR), else "site" along the game's search path;
// "" when it holds no index.html.
std::string findSiteFolder(const std::string& given);

struct SiteFile {
    std::string path;  // the file to send
    const char* mime = nullptr;
};

// The file a request for urlPath (its path, decoded, without the query) names under folder,
// false for one to answer 404.
bool siteFile(const std::string& folder, const std::string& urlPath, SiteFile& file);

// The address a friend opens: http://ADDRESS:PORT/ with this machine's first IPv4 address
// that is not loopback (its name when it has none).
std::string siteAddress(unsigned port);
