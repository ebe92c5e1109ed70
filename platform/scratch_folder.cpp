// SPDX-License-Identifier: GPL-3.0-or-later
// The scratch folder by mkdtemp.
#include "platform/scratch_folder.h"

#include <cstdlib>

// Has mkdtemp replace the X's in pattern in place and create the folder, so pattern then holds its
// path.
std::string makeScratchFolder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}
