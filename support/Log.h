#pragma once
// The process-wide day log: lines "[hh:mm:ss.mmm]|[tid]|[Level]|message" to standard output
// and to <directory><filePrefix>YYYYMMDD.log, stored in code page 936 with CR LF line ends.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Clock.h"

enum class LogLevel : uint32_t {
    Startup = 1,
    Shutdown = 2,
    Info = 4,
    Warning = 8,
    Trace = 16,
    Error = 32,
    Debug = 64,
};

class CLog {
public:
    static CLog& Instance();

    void SetDirectory(const std::wstring& path);
    void Write(LogLevel level, const wchar_t* format, va_list args);

    uint32_t outputTargets = 15;  // 1: standard output, 2: day file
    uint32_t prefixParts = 15;    // 1: time stamp, 2: thread id
    uint32_t levelMask = 127;
    int32_t daysKept = 30;
    std::wstring directory = L"./log";
    std::wstring filePrefix = L"N_A";

    // Every line that passes the level mask is also handed here, with its prefix and line
    // break (a front end that copies the log elsewhere). Set before other threads log.
    std::function<void(const std::wstring& line)> mirror;
    // Tests replace the clock to cross midnight; empty: the real local time.
    std::function<platform::LocalTime()> clock;
    // Calendar time used by the purge; empty: the real time.
    std::function<time_t()> calendarClock;
    // Forgets the open day file so the next line opens one anew (tests).
    void ResetFileForTesting();

private:
    CLog() = default;
    size_t FormatPrefix(wchar_t* buffer, LogLevel level, const platform::LocalTime& t) const;
    void WriteToFile(const wchar_t* line, const platform::LocalTime& t);
    void PurgeOldFiles(int32_t days);
    std::wstring FilePathForTime(time_t t) const;
    std::wstring BuildFilePath(const std::wstring& name) const;

    std::mutex lock_;
    std::wstring currentFileName_;
    FILE* file_ = nullptr;
};

// The entry every caller uses. The source file, line and function describe the call site
// and are not written. Wide arguments are passed with "%ls" (portable between runtimes).
void WriteLog(LogLevel level, const wchar_t* sourceFile, int line, const wchar_t* function,
              const wchar_t* format, ...);
