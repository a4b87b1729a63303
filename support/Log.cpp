#include "support/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <ctime>

#include "platform/AppendStream.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "support/TextUtil.h"

namespace {

// The line before its line feed holds at most kLineRoom - 1 characters; the buffer also
// has room for the line feed and the terminator.
constexpr size_t kLineRoom = 2048;
constexpr size_t kLineBuffer = 2050;
constexpr uint32_t kToConsole = 1;
constexpr uint32_t kToFile = 2;
constexpr uint32_t kTimeStamp = 1;
constexpr uint32_t kThreadId = 2;

const wchar_t* LevelName(uint32_t level) {
    switch (level) {
        case 1: return L"Startup";
        case 2: return L"Shutdown";
        case 4: return L"Info";
        case 8: return L"Warning";
        case 16: return L"Trace";
        case 32: return L"Error";
        case 64: return L"Debug";
        default: return L"Unknown";
    }
}

// Appends to out[0..room) and returns the number of characters written (0 if it did
// not fit; the prefix parts are short, so that only happens with a broken buffer). A text
// that did not fit is told by its length too: the Windows runtime returns the full one.
template <typename... Args>
size_t Append(wchar_t* out, size_t room, const wchar_t* format, Args... args) {
    if (room == 0) return 0;
    const int n = std::swprintf(out, room, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= room) {
        out[0] = L'\0';
        return 0;
    }
    return static_cast<size_t>(n);
}

// Formats the message into out[0..room), cut to room - 1 characters. The wide printf
// family returns -1 (the C library) or the full length (the Windows runtime) for a message
// that does not fit and leaves the buffer unspecified, so a long message is formatted
// whole and its beginning copied. A message that cannot
// be formatted at all (a narrow argument the runtime cannot decode) is replaced by its
// format text, so the line still says where it came from.
size_t FormatMessageInto(wchar_t* out, size_t room, const wchar_t* format, va_list args) {
    if (room == 0) return 0;
    out[0] = L'\0';
    if (format == nullptr) return 0;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(out, room, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < room) return static_cast<size_t>(n);
    std::wstring whole;
    if (!FormatWV(format, args, &whole)) whole = format;
    const size_t length = std::min(whole.size(), room - 1);
    std::wmemcpy(out, whole.data(), length);
    out[length] = L'\0';
    return length;
}

// Every line feed, also one inside the message, is stored as CR LF; a character that
// code page 936 cannot hold becomes '?' rather than costing the line.
std::string FileBytes(const wchar_t* line) {
    std::wstring text;
    for (const wchar_t* p = line; *p != L'\0'; ++p) {
        if (*p == L'\n') text.push_back(L'\r');
        text.push_back(*p);
    }
    return platform::WideToCodePageReplacing(text, platform::kCodePageChs, '?');
}

std::wstring DayFileName(const platform::LocalTime& t) {
    wchar_t name[32];
    Append(name, 32, L"%04u%02u%02u.log", t.year, t.month, t.day);
    return name;
}

}  // namespace

CLog& CLog::Instance() {
    // Never destroyed: threads and static destructors may still log while the process
    // ends; the day file is flushed after every line, so nothing is lost.
    static CLog* const instance = new CLog();
    return *instance;
}

void CLog::SetDirectory(const std::wstring& path) {
    if (path.empty()) return;  // would name the root of the current drive
    directory = path;
    if (directory.back() != L'\\') directory.push_back(L'\\');
    platform::MakeDirectory(directory);  // an existing directory or a failure is fine
}

void CLog::Write(LogLevel level, const wchar_t* format, va_list args) {
    if ((static_cast<uint32_t>(level) & levelMask) == 0) return;
    const platform::LocalTime now = clock ? clock() : platform::LocalTimeNow();

    wchar_t line[kLineBuffer];
    size_t n = FormatPrefix(line, level, now);
    n += FormatMessageInto(line + n, kLineRoom - n, format, args);
    line[n++] = L'\n';
    line[n] = L'\0';

    if ((outputTargets & kToConsole) != 0) {
        const std::string bytes = platform::WideToCodePageReplacing(
            std::wstring(line, n), platform::ConsoleCodePage(), '?');
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }
    if ((outputTargets & kToFile) != 0) WriteToFile(line, now);
    if (mirror) mirror(std::wstring(line, n));
}

size_t CLog::FormatPrefix(wchar_t* buffer, LogLevel level, const platform::LocalTime& t) const {
    size_t n = 0;
    buffer[0] = L'\0';
    if ((prefixParts & kTimeStamp) != 0) {
        n += Append(buffer + n, kLineRoom - n, L"[%02u:%02u:%02u.%03u]|", t.hour, t.minute,
                    t.second, t.millisecond);
    }
    if ((prefixParts & kThreadId) != 0) {
        n += Append(buffer + n, kLineRoom - n, L"[%04x]|",
                    static_cast<unsigned>(platform::CurrentThreadId()));
    }
    n += Append(buffer + n, kLineRoom - n, L"[%ls]|", LevelName(static_cast<uint32_t>(level)));
    return n;
}

void CLog::WriteToFile(const wchar_t* line, const platform::LocalTime& t) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::wstring nextFileName = DayFileName(t);
    if (nextFileName != currentFileName_) {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
        PurgeOldFiles(daysKept);
        file_ = platform::OpenAppendStream(BuildFilePath(nextFileName));
        currentFileName_ = nextFileName;  // a failed open waits for the next date
    }
    if (file_ == nullptr) return;
    const std::string bytes = FileBytes(line);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
}

// Walks back day by day from the first day not kept and stops at the first file that is
// missing or cannot be deleted. The walk goes by calendar dates at noon, not by 86400
// seconds, so a day of 23 or 25 hours neither skips a file nor visits one twice.
void CLog::PurgeOldFiles(int32_t days) {
    // A negative count would delete today's file; a huge one reaches no file anyway.
    const int kept = std::clamp(days, 0, 1000000);
    const time_t now = calendarClock ? calendarClock() : std::time(nullptr);
    const platform::LocalTime today = platform::LocalTimeOf(now);
    std::tm day{};
    day.tm_year = static_cast<int>(today.year) - 1900;
    day.tm_mon = static_cast<int>(today.month) - 1;
    day.tm_mday = static_cast<int>(today.day) - (kept + 1);
    day.tm_hour = 12;
    for (;;) {
        day.tm_isdst = -1;
        const time_t t = std::mktime(&day);
        if (t == static_cast<time_t>(-1)) return;
        if (!platform::DeleteFileAt(FilePathForTime(t))) return;
        day.tm_mday -= 1;
        day.tm_hour = 12;
    }
}

std::wstring CLog::FilePathForTime(time_t t) const {
    return BuildFilePath(DayFileName(platform::LocalTimeOf(t)));
}

std::wstring CLog::BuildFilePath(const std::wstring& name) const {
    return directory + filePrefix + name;
}

void CLog::ResetFileForTesting() {
    std::lock_guard<std::mutex> guard(lock_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    currentFileName_.clear();
}

void WriteLog(LogLevel level, const wchar_t* /*sourceFile*/, int /*line*/,
              const wchar_t* /*function*/, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    CLog::Instance().Write(level, format, args);
    va_end(args);
}
