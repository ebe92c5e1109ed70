// SPDX-License-Identifier: GPL-3.0-or-later
// The track checker's program runs on Windows: CreateProcess in the check's folder, the log
// the child's standard output and error.
#include <windows.h>

#include <cstdio>

#include "platform/windows_text.h"
#include "tools/check_run.h"

namespace fs = std::filesystem;

namespace {

// The quoting CommandLineToArgvW and the C library undo: backslashes double only before a quote.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run doubles and gains one more to escape it: one backslash and a
        // quote come out as three backslashes and a quote. Before any other character the run is
        // copied as it was.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // A trailing run stands before the closing quote, so it doubles too; otherwise its last
    // backslash would escape that quote.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

fs::path makeCheckFolder() {
    wchar_t base[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, base) == 0) return {};
    for (unsigned n = 0; n < 1000; ++n) {
        const fs::path dir = fs::path(base) / (L"trackcheck." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                               std::to_wstring(GetTickCount() + n));
        // Creation fails on a name that exists, so success means the folder is new. Only a taken
        // name moves on to the next number; any other error ends the search.
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

bool runInFolder(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                 const std::string& log, int& exitCode) {
    fs::path exe = fs::path(wideText(program));
    // CreateProcessW adds no extension to an application name passed to it separately.
    if (!exe.has_extension()) exe += L".exe";
    std::wstring line = quoted(exe.wstring());
    for (const std::string& a : args) line += L" " + quoted(wideText(a));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = CreateFileW((dir / wideText(log)).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    // With NUL as its input, a child that reads gets end of file instead of waiting for keys.
    const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION child{};
    std::fflush(stdout);
    std::fflush(stderr);
    // The command line must be a writable buffer, as CreateProcessW may change it in place.
    const BOOL started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        dir.c_str(), &start, &child);
    // The child holds its own inherited handles, so these are closed whether or not it started.
    CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (!started) return false;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    // A crash code such as 0xC0000005 is above 255 and so becomes -1.
    exitCode = GetExitCodeProcess(child.hProcess, &code) && code < 256 ? static_cast<int>(code) : -1;
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return true;
}

fs::path programsBesideChecker() {
    wchar_t self[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    // A result equal to the buffer size means the path was cut off.
    if (n == 0 || n >= MAX_PATH * 4) return {};
    const fs::path folder = fs::path(self).parent_path();
    std::error_code ec;
    return fs::exists(folder / L"duorace.exe", ec) ? folder : fs::path();
}
