// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/wine_run.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
const fs::path windowsBuild = DUORACE_WINDOWS_BUILD;
const std::string winePrefix = DUORACE_WINE_PREFIX;
}  // namespace

const std::string wineBinary = "/usr/bin/wine";

std::string windowsUnavailable() {
    std::error_code ec;
    if (!fs::exists(windowsBuild / "win/programs/duorace.exe", ec))
        return "no Windows build in " + windowsBuild.string() + ": sh scripts/windows.sh makes it";
    if (!fs::exists(wineBinary, ec)) return "Wine is not installed (Debian's wine64)";
    if (!fs::exists(fs::path(winePrefix) / "system.reg", ec)) return "no Wine prefix in " + winePrefix;
    return "";
}

std::string windowsProgram(const std::string& name) {
    const fs::path folder = windowsBuild / "win" / (name.rfind("duorace-", 0) == 0 ? "tools" : "programs");
    return (folder / (name + ".exe")).string();
}

std::vector<std::string> wineEnv() { return {"WINEPREFIX=" + winePrefix, "WINEDEBUG=-all"}; }

WindowPrefix::WindowPrefix() : path_(winePrefix + "-window-" + std::to_string(::getpid())) {
    fs::remove_all(path_);
    std::system(("cp -al '" + winePrefix + "' '" + path_ + "' && cp --remove-destination '" + winePrefix + "'/*.reg '" +
                 path_ + "/'")
                    .c_str());
}

WindowPrefix::~WindowPrefix() {
    std::system(("WINEPREFIX='" + path_ + "' wineserver -k 2>/dev/null").c_str());
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> WindowPrefix::env(const std::string& display) const {
    return {"WINEPREFIX=" + path_, "WINEDEBUG=-all", "DISPLAY=" + display};
}

ProgramRun runWindows(const std::string& name, const std::vector<std::string>& args, const std::string& input,
                      double timeoutSeconds, const std::vector<std::string>& env, const std::string& dir) {
    std::vector<std::string> all{windowsProgram(name)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> settings = wineEnv();
    settings.insert(settings.end(), env.begin(), env.end());
    return runBinary(wineBinary, all, input, timeoutSeconds, settings, dir);
}
