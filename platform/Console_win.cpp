/*
 * Console services on Windows handles. StreamHandle resolves each stream, preferring g_output once
 * SeparateStandardOutput has stored a private duplicate of the original standard output. IsConsole
 * tells a real console from a file or pipe. WriteConsoleText uses that test to choose between
 * WriteConsoleW with UTF-16 and raw UTF-8 bytes through WriteAll.
 */
#include "platform/Console.h"

#include <cstdio>
#include <io.h>

#include <atomic>

#include "platform/CodePage.h"
#include "platform/detail/Win32.h"
#include <shellapi.h>

namespace platform {
namespace {

// Where the front end's own standard output goes once SeparateStandardOutput has run.
std::atomic<HANDLE> g_output{nullptr};

HANDLE StreamHandle(StandardStream stream) {
    if (stream == StandardStream::Output) {
        // After separation the process's standard handle is NUL, so the kept duplicate is returned
        // instead.
        if (HANDLE kept = g_output.load(); kept != nullptr) return kept;
        return ::GetStdHandle(STD_OUTPUT_HANDLE);
    }
    return ::GetStdHandle(STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    // GetConsoleMode fails on files and pipes, which makes it a console test.
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != FALSE;
}

bool WriteAll(HANDLE h, const char* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        // Each WriteFile call takes at most 64 KiB; partial writes advance and loop.
        const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
        if (!::WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

// The wide command line: argv holds the arguments in the ANSI code page, which cannot
// carry every character.
std::vector<std::wstring> CommandLineArguments(int, char**) {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return args;
    // Starting at 1 skips the program's own name.
    for (int i = 1; i < count; ++i) args.emplace_back(wide[i]);
    ::LocalFree(wide);
    return args;
}

bool IsTerminal(StandardStream stream) { return IsConsole(StreamHandle(stream)); }

int TerminalColumns(StandardStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE h = StreamHandle(stream);
    if (!IsConsole(h) || !::GetConsoleScreenBufferInfo(h, &info)) return 0;
    // Columns of the visible window, not of the buffer: Left 0 and Right 119 give 120.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool WriteConsoleText(StandardStream stream, std::string_view utf8) {
    const HANDLE h = StreamHandle(stream);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    if (utf8.empty()) return true;
    if (!IsConsole(h)) return WriteAll(h, utf8.data(), utf8.size());
    // A console shows every character when it is given UTF-16, whatever its code page.
    const std::wstring text = CodePageToWide(std::string(utf8), kCodePageUtf8);
    // CodePageToWide gives empty text for bytes that are not valid UTF-8.
    if (text.empty()) return WriteAll(h, utf8.data(), utf8.size());  // not UTF-8: as it is
    const wchar_t* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        // At most 16384 UTF-16 units are passed to each WriteConsoleW call.
        const DWORD chunk = left > 0x4000 ? 0x4000 : static_cast<DWORD>(left);
        if (!::WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        left -= written;
    }
    return true;
}

bool SeparateStandardOutput() {
    if (g_output.load() != nullptr) return true;
    std::fflush(stdout);
    const HANDLE process = ::GetCurrentProcess();
    HANDLE kept = nullptr;
    // The duplicate is not inheritable, so started programs never get the real output.
    if (!::DuplicateHandle(process, ::GetStdHandle(STD_OUTPUT_HANDLE), process, &kept, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return false;
    }
    // Started programs inherit the null device, and so does the C runtime's stdout.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, OPEN_EXISTING, 0, nullptr);
    // freopen moves the C runtime's stdout to NUL as well. On any failure, both handles are closed
    // and nothing has changed.
    if (null == INVALID_HANDLE_VALUE || std::freopen("NUL", "w", stdout) == nullptr) {
        if (null != INVALID_HANDLE_VALUE) ::CloseHandle(null);
        ::CloseHandle(kept);
        return false;
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, null);
    g_output.store(kept);
    return true;
}

// The system's own paths: nothing to map.
std::wstring PathFromCommandLine(const std::wstring& argument) { return argument; }

std::string EnvironmentHelp() {
    return "\nThe day log and dialogs.log (message boxes answered without a person) lie in the\n"
           "user's temporary directory (%TEMP%).\n";
}

}  // namespace platform
