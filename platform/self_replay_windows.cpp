// SPDX-License-Identifier: GPL-3.0-or-later
// The program's child run on Windows: CreateProcessW of the program's own file, its standard
// streams on NUL, waited for with a time limit.
#include <windows.h>

#include "platform/self_replay.h"
#include "platform/windows_text.h"

namespace {

// The child's command line is built by quoting the program's path and each argument; then the
// child is started and waited for, and its outcome is reduced to a bool and a message. The path is
// looked up anew on each run, so useSelfProgram counts only for runs that start after it.
std::string selfProgram;

// One argument as the C library's start-up splits a command line back: in quotes, a quote
// escaped, and the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Held-back backslashes go out once the next character is known: one before a quote
        // becomes 1 * 2 + 1 = 3, the last of them escaping the quote; one before a letter stays
        // single.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    // A trailing backslash left single would escape the closing quote.
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

std::wstring ownFile() {
    if (!selfProgram.empty()) return wideText(selfProgram);
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return {};
        // A path that does not fit is cut and n equals the buffer size, so the buffer doubles from
        // 260 to 520 and on until n is smaller.
        if (n < self.size()) return self.substr(0, n);
        self.resize(self.size() * 2);
    }
}

}  // namespace

void useSelfProgram(const std::string& path) { selfProgram = path; }

bool runSelf(const std::vector<std::string>& args, std::string& error, int timeoutSeconds) {
    const std::wstring self = ownFile();
    if (self.empty()) {
        error = "cannot find the program's own file";
        return false;
    }
    std::wstring line = quoted(self);
    for (const std::string& a : args) line += L" " + quoted(wideText(a));
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = start.hStdOutput = start.hStdError = nul;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &start, &child);
    // Read before CloseHandle, which could overwrite the error CreateProcessW left.
    const DWORD why = GetLastError();
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        error = "cannot start the replay: Windows error " + std::to_string(why);
        return false;
    }
    CloseHandle(child.hThread);
    const DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess only starts the ending; this wait returns once the child is really
        // gone.
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        error = waited == WAIT_TIMEOUT ? "the replay took longer than " + std::to_string(timeoutSeconds) + " s"
                                       : std::string("lost the replay");
        return false;
    }
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (code == 0) return true;
    error = "the replay ended with exit code " + std::to_string(code);
    return false;
}
