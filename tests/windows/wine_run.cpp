// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/wine_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {
// Locates the Windows build's programs and runs them under Wine. A run takes the suite's shared
// prefix unless the caller's settings name another, such as the one an OwnWinePrefix makes on
// construction and deletes on destruction. runWindows combines program path, settings and
// arguments into one shell command and collects the output from temporary files.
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
    // "duorace-trackc" becomes win/tools/duorace-trackc.exe, while "duorace", without the hyphen,
    // becomes win/programs/duorace.exe.
    const fs::path folder = windowsBuild / "win" / (name.rfind("duorace-", 0) == 0 ? "tools" : "programs");
    return (folder / (name + ".exe")).string();
}

std::vector<std::string> wineEnv() { return {"WINEPREFIX=" + winePrefix, "WINEDEBUG=-all"}; }

// The process id keeps test processes running side by side apart, but two of these objects alive
// in one process would share a folder.
OwnWinePrefix::OwnWinePrefix() : path_(winePrefix + "-window-" + std::to_string(::getpid())) {
    // With a folder left here, cp -al would put its copy inside it instead of at this path.
    fs::remove_all(path_);
    // cp -al makes hard links, so the registry files must be unlinked before copying, or both
    // prefixes would go on sharing them.
    std::system(("cp -al '" + winePrefix + "' '" + path_ + "' && cp --remove-destination '" + winePrefix + "'/*.reg '" +
                 path_ + "/'")
                    .c_str());
}

OwnWinePrefix::~OwnWinePrefix() {
    // The prefix's Wine session has to end before its files are deleted.
    std::system(("WINEPREFIX='" + path_ + "' wineserver -k 2>/dev/null").c_str());
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> OwnWinePrefix::env(const std::string& display) const {
    std::vector<std::string> settings{"WINEPREFIX=" + path_, "WINEDEBUG=-all"};
    if (!display.empty()) settings.push_back("DISPLAY=" + display);
    return settings;
}

std::string OwnWinePrefix::appData() const {
    // The prefix's one user besides Public, named after the Linux user.
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(fs::path(path_) / "drive_c/users", ec))
        if (user.path().filename() != "Public" && fs::is_directory(user.path() / "AppData/Roaming", ec))
            return (user.path() / "AppData/Roaming").string();
    return "";
}

ProgramRun runWindows(const std::string& name, const std::vector<std::string>& args, const std::string& input,
                      double timeoutSeconds, const std::vector<std::string>& env, const std::string& dir) {
    // A caller's WINEPREFIX drops the whole of wineEnv, WINEDEBUG too, so such settings must bring
    // their own.
    const bool ownPrefix =
        std::any_of(env.begin(), env.end(), [](const std::string& kv) { return kv.rfind("WINEPREFIX=", 0) == 0; });
    std::vector<std::string> settings = ownPrefix ? std::vector<std::string>{} : wineEnv();
    settings.insert(settings.end(), env.begin(), env.end());
    // The program's output goes to files, read once it has ended: a Wine service the program
    // started lives on after it with the program's standard streams, and would hold a pipe open.
    char out[] = "/tmp/wine-out.XXXXXX";
    char err[] = "/tmp/wine-err.XXXXXX";
    const int outFd = ::mkstemp(out), errFd = ::mkstemp(err);
    ::close(outFd);
    ::close(errFd);
    settings.push_back(std::string("DUORACE_WINE_OUT=") + out);
    settings.push_back(std::string("DUORACE_WINE_ERR=") + err);
    // The shell takes wineBinary as $0 and the rest as "$@", so arguments with spaces or quotes
    // arrive unchanged; exec then puts wine in the shell's place.
    std::vector<std::string> all{"-c", "exec \"$0\" \"$@\" >\"$DUORACE_WINE_OUT\" 2>\"$DUORACE_WINE_ERR\"", wineBinary,
                                 windowsProgram(name)};
    all.insert(all.end(), args.begin(), args.end());
    ProgramRun r = runBinary("/bin/sh", all, input, timeoutSeconds, settings, dir);
    r.out = readText(out);
    r.err = readText(err);
    std::remove(out);
    std::remove(err);
    return r;
}
