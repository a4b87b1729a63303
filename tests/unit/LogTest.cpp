/*
 * Tests CLog, the singleton logger, against a test root with injected clocks. Each line goes to
 * standard output, to a dated day file under the log directory, or to both. A line is a chosen
 * prefix, a level name and the formatted message, cut to 2047 characters. On the first line of
 * each date the day file is opened for append and older day files are purged. The fixture resets
 * the file and clocks around every test, because the singleton's state lasts across tests.
 */
#include "support/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Forwards a variadic call to Write with a va_list, as the logging entry points do.
void Log(LogLevel level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    CLog::Instance().Write(level, format, args);
    va_end(args);
}

// Lets tests pass level values that are not named in LogLevel, such as 3 or 128.
LogLevel Level(uint32_t value) { return static_cast<LogLevel>(value); }

std::string ThreadPart() {
    // The thread part of a prefix for the calling thread: four hex digits in brackets, then the
    // separator.
    return WideToUtf8(FormatW(L"[%04x]|", static_cast<unsigned>(platform::CurrentThreadId())));
}

// The log under test, configured like the installer's start-up but in this test's root,
// with the clocks injected so the date is known.
class LogTest : public ::testing::Test {
protected:
    // The file is reset before configuring, so a day file opened in an earlier test is not reused.
    // Prefix 15 selects every part, level mask 127 passes levels 1 to 64, and the date is set to
    // 2026-03-15 so the day file is Installer20260315.log.
    void SetUp() override {
        log_.ResetFileForTesting();
        log_.outputTargets = 15;
        log_.prefixParts = 15;
        log_.levelMask = 127;
        log_.daysKept = 7;
        log_.filePrefix = L"Installer";
        fs::create_directories(root_.Native(L"C:\\"));
        log_.SetDirectory(L"C:\\logs");
        // The seventh field is milliseconds, shown in the prefix as 14:03:27.045.
        SetNow({2026, 3, 15, 14, 3, 27, 45});
    }
    void TearDown() override {
        log_.ResetFileForTesting();
        // The clock lambdas capture this fixture, so they are cleared before it is destroyed.
        log_.clock = nullptr;
        log_.calendarClock = nullptr;
    }

    void SetNow(platform::LocalTime t) {
        now_ = t;
        // Both clocks read now_ through this, so a later SetNow also changes the clocks already
        // installed.
        log_.clock = [this] { return now_; };
        log_.calendarClock = [this] {
            std::tm tm{};
            tm.tm_year = static_cast<int>(now_.year) - 1900;
            tm.tm_mon = static_cast<int>(now_.month) - 1;
            tm.tm_mday = static_cast<int>(now_.day);
            tm.tm_hour = static_cast<int>(now_.hour);
            tm.tm_min = static_cast<int>(now_.minute);
            tm.tm_sec = static_cast<int>(now_.second);
            // tm_isdst of -1 lets mktime decide whether summer time applies, which the
            // daylight-saving test depends on.
            tm.tm_isdst = -1;
            return std::mktime(&tm);
        };
    }

    // Real path of the day file for a date "YYYYMMDD" in C:\logs.
    std::string DayFile(const std::string& date) const {
        return root_.Native(L"C:\\logs\\Installer" + NarrowToWide(date) + L".log");
    }
    std::string DayText(const std::string& date) const { return ReadFileBytes(DayFile(date)); }

    std::string CapturedLine(LogLevel level, const wchar_t* message) {
        ::testing::internal::CaptureStdout();
        // The message goes in through %ls, so percent signs in it are never read as format
        // directives.
        Log(level, L"%ls", message);
        return ::testing::internal::GetCapturedStdout();
    }

    testing_support::ScopedSystemRoot root_;
    CLog& log_ = CLog::Instance();
    platform::LocalTime now_{};
};

TEST_F(LogTest, LineCarriesTimeThreadAndLevelBeforeTheMessage) {
    const std::string time = "[14:03:27.045]|";
    const std::string thread = ThreadPart();
    struct Case {
        uint32_t prefixParts;
        std::string prefix;
    };
    // Bit 1 adds the time and bit 2 adds the thread; bits 4 and 8 add nothing, so 12 gives the
    // bare level.
    const Case cases[] = {
        {15, time + thread + "[Info]|"}, {3, time + thread + "[Info]|"},
        {1, time + "[Info]|"},           {2, thread + "[Info]|"},
        {0, "[Info]|"},                  {12, "[Info]|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefixParts);
        log_.prefixParts = c.prefixParts;
        EXPECT_EQ(CapturedLine(LogLevel::Info, L"hello world"), c.prefix + "hello world\n");
    }
    // outputTargets 15 also wrote every case to the day file, with CR LF endings in place of the
    // console's LF.
    EXPECT_EQ(DayText("20260315"),
              time + thread + "[Info]|hello world\r\n" + time + thread + "[Info]|hello world\r\n" +
                  time + "[Info]|hello world\r\n" + thread + "[Info]|hello world\r\n" +
                  "[Info]|hello world\r\n[Info]|hello world\r\n");
}

TEST_F(LogTest, WriteLogFormatsItsArgumentsAndLeavesTheCallSiteOut) {
    log_.prefixParts = 0;
    ::testing::internal::CaptureStdout();
    // The file, line and function arguments do not appear in the output; only the formatted
    // message follows the level.
    WriteLog(LogLevel::Error, L"CheckWnd.cpp", 120, L"CCheckWnd::CheckRegedit",
             L" Get %ls Start %d %s", L"/pc/UpdateRequest", 42, "narrow");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Error]| Get /pc/UpdateRequest Start 42 narrow\n");
}

TEST_F(LogTest, LevelNamesAndUnknownForEveryOtherValue) {
    // With a mask that passes all bits, every value reaches the name lookup. Only single bits 1 to
    // 64 have names, and combinations or higher bits print Unknown.
    log_.levelMask = 0xFFFFFFFF;
    log_.prefixParts = 0;
    log_.outputTargets = 1;
    struct Case {
        uint32_t level;
        const char* name;
    };
    const Case cases[] = {
        {1, "Startup"}, {2, "Shutdown"}, {4, "Info"},     {8, "Warning"},
        {16, "Trace"},  {32, "Error"},   {64, "Debug"},   {3, "Unknown"},
        {5, "Unknown"}, {6, "Unknown"},  {127, "Unknown"}, {128, "Unknown"},
        {256, "Unknown"}, {0x80000000u, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(CapturedLine(Level(c.level), L"m"), std::string("[") + c.name + "]|m\n");
    }
}

TEST_F(LogTest, LevelOutsideTheMaskWritesNothingAndTouchesNoFile) {
    // 47 is 1+2+4+8+32, so 16, 64, 80 and 128 share no bit with it, and neither does 0.
    log_.levelMask = 47;  // the installer's mask
    // A day file eight days old that a purge would delete; its survival shows that a dropped line
    // did not open the day.
    WriteFileBytes(DayFile("20260307"), "eight days old\r\n");
    for (uint32_t level : {16u, 64u, 80u, 128u, 0u}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(CapturedLine(Level(level), L"dropped"), "");
    }
    EXPECT_FALSE(fs::exists(DayFile("20260315")));
    EXPECT_TRUE(fs::exists(DayFile("20260307")));  // no purge either

    // A level sharing one bit with the mask is written, under "Unknown".
    log_.prefixParts = 0;
    EXPECT_EQ(CapturedLine(Level(3), L"kept"), "[Unknown]|kept\n");
    EXPECT_EQ(DayText("20260315"), "[Unknown]|kept\r\n");
}

TEST_F(LogTest, OutputTargetsChooseStandardOutputAndTheDayFile) {
    log_.prefixParts = 0;
    struct Case {
        uint32_t targets;
        bool console;
        bool file;
    };
    // Bit 1 is standard output and bit 2 the day file; 4 alone writes nowhere.
    const Case cases[] = {
        {0, false, false}, {4, false, false}, {1, true, false},
        {2, false, true},  {3, true, true},   {15, true, true},
    };
    std::string expectedFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        log_.outputTargets = c.targets;
        const std::string message = "targets " + std::to_string(c.targets);
        EXPECT_EQ(CapturedLine(LogLevel::Info, NarrowToWide(message).c_str()),
                  c.console ? "[Info]|" + message + "\n" : "");
        if (c.file) expectedFile += "[Info]|" + message + "\r\n";
        // The file is checked after every case, so it must hold exactly the lines of the cases
        // with bit 2 set, in order.
        EXPECT_EQ(DayText("20260315"), expectedFile);
    }
}

TEST_F(LogTest, LongMessageIsCutToALineOfExactly2047Characters) {
    log_.outputTargets = 1;
    // Measures the full prefix with an empty message; outputTargets 1 keeps these lines out of the
    // file.
    const size_t prefix = CapturedLine(LogLevel::Info, L"").size() - 1;
    const size_t fits = 2047 - prefix;  // the longest message that stays whole
    for (size_t length : {fits - 1, fits, fits + 1, fits + 2, size_t{2050}, size_t{100000}}) {
        SCOPED_TRACE(length);
        const std::wstring message(length, L'x');
        const std::string line = CapturedLine(LogLevel::Info, message.c_str());
        // For example, with a 30-character prefix, fits is 2017; a message of 2018 or more is cut
        // to a 2047-character line plus the newline.
        EXPECT_EQ(line.size(), std::min(prefix + length, size_t{2047}) + 1);
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
    // A long format without arguments, and wide characters, cut the same way.
    const std::wstring longFormat(3000, L'y');
    ::testing::internal::CaptureStdout();
    // The format itself is the message here, and 3000 characters still give 2047 plus the newline.
    Log(LogLevel::Info, longFormat.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout().size(), size_t{2048});

    log_.outputTargets = 2;
    const std::wstring chinese(3000, L'\u4e2d');
    Log(LogLevel::Info, L"%ls", chinese.c_str());
    const std::string file = DayText("20260315");
    // The prefix is ASCII; each of the remaining characters takes two bytes in 936.
    EXPECT_EQ(file.size(), prefix + 2 * (2047 - prefix) + 2);
    EXPECT_EQ(file.substr(file.size() - 4), "\xd6\xd0\r\n");
}

TEST_F(LogTest, MessageThatCannotBeFormattedKeepsItsFormatText) {
    log_.prefixParts = 0;
    ::testing::internal::CaptureStdout();
    // The narrow argument cannot be converted, so formatting fails and the line falls back to the
    // format text unexpanded.
    Log(LogLevel::Error, L"value %s end", "\xff\xfe");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Error]|value %s end\n");
}

TEST_F(LogTest, FileHoldsCodePage936WithCarriageReturnLineFeed) {
    log_.prefixParts = 0;
    ::testing::internal::CaptureStdout();
    // A line feed inside the message becomes CR LF in the file.
    Log(LogLevel::Info, L"\u4e2d\u6587\n\u7b2c\u4e8c\u884c %ls", L"\u4e91");
    // A character outside code page 936 becomes a question mark in the file, but reaches standard
    // output intact as UTF-8.
    Log(LogLevel::Info, L"a%lcb", static_cast<wint_t>(0x1F600));  // not in 936
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(DayText("20260315"),
              "[Info]|\xd6\xd0\xce\xc4\r\n\xb5\xda\xb6\xfe\xd0\xd0 \xd4\xc6\r\n"
              "[Info]|a?b\r\n");
    // Standard output is the terminal's UTF-8 with plain line feeds.
    EXPECT_EQ(console,
              "[Info]|\xe4\xb8\xad\xe6\x96\x87\n\xe7\xac\xac\xe4\xba\x8c\xe8\xa1\x8c "
              "\xe4\xba\x91\n[Info]|a\xf0\x9f\x98\x80" "b\n");
}

// Opening the day appends to an existing file rather than truncating it. The purge runs only when
// a date's file is first opened, so a stale file written back later on the same date stays.
TEST_F(LogTest, FirstLineAppendsToTheDayFileAndPurgesOnlyOnce) {
    log_.prefixParts = 0;
    log_.outputTargets = 2;
    WriteFileBytes(DayFile("20260315"), "earlier run\r\n");
    WriteFileBytes(DayFile("20260307"), "old\r\n");
    Log(LogLevel::Info, L"first");
    EXPECT_FALSE(fs::exists(DayFile("20260307")));
    WriteFileBytes(DayFile("20260307"), "old again\r\n");
    Log(LogLevel::Info, L"second");
    EXPECT_TRUE(fs::exists(DayFile("20260307")));  // same date: no second purge
    EXPECT_EQ(DayText("20260315"), "earlier run\r\n[Info]|first\r\n[Info]|second\r\n");
}

// The descriptor number this process holds on the file, or "" when it holds none.
std::string DescriptorOf(const std::string& path) {
    // An error_code is used so that an unreadable descriptor directory or entry ends the search
    // quietly and returns "".
    std::error_code ec;
    // Linux lists each open descriptor of the process as a symbolic link to its file.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        if (fs::read_symlink(entry.path(), ec) == fs::path(path)) {
            return entry.path().filename().string();
        }
    }
    return "";
}

bool HeldOpen(const std::string& path) { return !DescriptorOf(path).empty(); }

// Whether the descriptor is closed when the process starts another program.
bool CloseOnExec(const std::string& descriptor) {
    // The flags line in fdinfo is octal, and 02000000 is the close-on-exec bit.
    std::istringstream info(ReadFileBytes("/proc/self/fdinfo/" + descriptor));
    std::string key;
    std::string value;
    while (info >> key >> value) {
        if (key == "flags:") return (std::stoul(value, nullptr, 8) & 02000000) != 0;
    }
    return false;
}

// Crossing midnight between two lines moves writing to the new date's file and releases the old
// one.
TEST_F(LogTest, LineAfterMidnightGoesToTheNewDayFileAndClosesTheOld) {
    log_.prefixParts = 1;
    log_.outputTargets = 2;
    SetNow({2026, 3, 15, 23, 59, 59, 999});
    Log(LogLevel::Info, L"late");
    EXPECT_TRUE(HeldOpen(DayFile("20260315")));
    SetNow({2026, 3, 16, 0, 0, 0, 1});
    Log(LogLevel::Info, L"early");
    EXPECT_FALSE(HeldOpen(DayFile("20260315")));
    EXPECT_TRUE(HeldOpen(DayFile("20260316")));
    EXPECT_EQ(DayText("20260315"), "[23:59:59.999]|[Info]|late\r\n");
    EXPECT_EQ(DayText("20260316"), "[00:00:00.001]|[Info]|early\r\n");
}

TEST_F(LogTest, PurgeDeletesBackFromTheFirstDayNotKeptUntilADayIsMissing) {
    log_.outputTargets = 2;
    struct Case {
        platform::LocalTime today;
        int32_t daysKept;
        std::vector<std::string> present;
        std::vector<std::string> deleted;
    };
    // Example: today 2026-03-15, keeping 7. The walk starts at 03-07, the first day not kept,
    // deletes 03-07 and 03-06, and stops at the missing 03-05, so 03-04 stays. With 0 kept, the
    // walk starts yesterday, crossing 29 February and the year end. When the first day not kept is
    // already missing, nothing is deleted.
    const Case cases[] = {
        // 8 and 9 days ago go; the missing 10th stops the walk, so the 11th stays.
        {{2026, 3, 15, 9}, 7, {"20260308", "20260307", "20260306", "20260304"},
         {"20260307", "20260306"}},
        {{2026, 3, 3, 9}, 7, {"20260224", "20260223", "20260222", "20260220"},
         {"20260223", "20260222"}},
        {{2024, 3, 1, 9}, 0, {"20240301", "20240229", "20240228", "20240226"},
         {"20240229", "20240228"}},
        {{2026, 1, 1, 9}, 0, {"20251231", "20251230", "20251229"},
         {"20251231", "20251230", "20251229"}},
        // A negative count keeps today's file as 0 does.
        {{2026, 3, 15, 9}, -1, {"20260315", "20260314", "20260313"}, {"20260314", "20260313"}},
        {{2026, 3, 15, 9}, 7, {"20260315", "20260309", "20260308"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        log_.ResetFileForTesting();
        // A fresh directory per case, so files from one case cannot stop or extend another case's
        // walk.
        log_.SetDirectory(L"C:\\purge" + std::to_wstring(n++));
        log_.daysKept = c.daysKept;
        SetNow(c.today);
        auto file = [&](const std::string& date) {
            return root_.Native(log_.directory + L"Installer" + NarrowToWide(date) + L".log");
        };
        for (const std::string& date : c.present) WriteFileBytes(file(date), date + "\r\n");
        Log(LogLevel::Info, L"opens the day");
        for (const std::string& date : c.present) {
            const bool gone = std::find(c.deleted.begin(), c.deleted.end(), date) != c.deleted.end();
            EXPECT_EQ(fs::exists(file(date)), !gone) << date;
        }
        const std::string today = WideToUtf8(
            FormatW(L"%04u%02u%02u", c.today.year, c.today.month, c.today.day));
        // Today's file must still begin with its pre-written text exactly when it existed before,
        // showing append and no purge of today.
        EXPECT_EQ(ReadFileBytes(file(today)).substr(0, today.size() + 2) == today + "\r\n",
                  std::find(c.present.begin(), c.present.end(), today) != c.present.end());
    }
}

// 20260307 is read-only, so deleting it fails; the walk stops there, sparing 20260306, and logging
// still goes on.
TEST_F(LogTest, PurgeStopsAtADayFileThatCannotBeDeleted) {
    log_.outputTargets = 2;
    WriteFileBytes(DayFile("20260307"), "x");
    WriteFileBytes(DayFile("20260306"), "x");
    ASSERT_TRUE(platform::SetAttributes(L"C:\\logs\\Installer20260307.log", platform::kAttrReadOnly));
    Log(LogLevel::Info, L"opens the day");
    EXPECT_TRUE(fs::exists(DayFile("20260307")));
    EXPECT_TRUE(fs::exists(DayFile("20260306")));
    EXPECT_FALSE(DayText("20260315").empty());
}

TEST_F(LogTest, OpenDayFileIsSharedNotDeletableAndNotInherited) {
    log_.outputTargets = 2;
    Log(LogLevel::Info, L"holds the file");
    const std::string descriptor = DescriptorOf(DayFile("20260315"));
    ASSERT_FALSE(descriptor.empty());
    EXPECT_TRUE(CloseOnExec(descriptor));
    // Readers may open it while it is written, but nobody deletes it from under the log.
    EXPECT_TRUE(platform::File::Open(L"C:\\logs\\Installer20260315.log", platform::FileAccess::Read,
                                     platform::FileShare::ReadWrite, platform::FileCreate::OpenExisting)
                    .IsOpen());
    // The open day file blocks deletion until ResetFileForTesting closes it.
    EXPECT_FALSE(platform::DeleteFileAt(L"C:\\logs\\Installer20260315.log"));
    log_.ResetFileForTesting();
    EXPECT_TRUE(platform::DeleteFileAt(L"C:\\logs\\Installer20260315.log"));
}

TEST_F(LogTest, ReadOnlyDayFileStaysUntouchedAndLinesReachStandardOutput) {
    log_.prefixParts = 0;
    WriteFileBytes(DayFile("20260315"), "kept\r\n");
    ASSERT_TRUE(platform::SetAttributes(L"C:\\logs\\Installer20260315.log", platform::kAttrReadOnly));
    // The read-only day file cannot be opened for writing, so only standard output gets the line
    // and the file keeps its contents.
    EXPECT_EQ(CapturedLine(LogLevel::Info, L"line"), "[Info]|line\n");
    EXPECT_EQ(DayText("20260315"), "kept\r\n");
}

TEST_F(LogTest, PurgeWalksCalendarDaysAcrossADaylightSavingChange) {
    // Central European rules without the time zone database: summer time begins on
    // 2026-03-29 at 02:00, so that day has 23 hours.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // A POSIX TZ rule, so no zone database is needed. Stepping back a fixed 86400 seconds from
    // 00:30 on the 30th would land at 23:30 on the 28th and skip the 29th.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    log_.outputTargets = 2;
    log_.daysKept = 0;
    SetNow({2026, 3, 30, 0, 30, 0, 0});
    WriteFileBytes(DayFile("20260329"), "x");
    WriteFileBytes(DayFile("20260328"), "x");
    Log(LogLevel::Info, L"after the change");
    EXPECT_FALSE(fs::exists(DayFile("20260329")));
    EXPECT_FALSE(fs::exists(DayFile("20260328")));
    // The caller's TZ is put back, so later tests keep their time zone.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(LogTest, SetDirectoryEndsTheDirectoryInABackslashAndCreatesOneLevel) {
    struct Case {
        std::wstring path;
        std::wstring directory;
    };
    // A backslash is appended unless the path already ends in one, so a trailing forward slash
    // still gets a backslash after it.
    const Case cases[] = {
        {L"C:\\x", L"C:\\x\\"},
        {L"C:\\x\\", L"C:\\x\\"},
        {L"C:\\y/", L"C:\\y/\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        log_.SetDirectory(c.path);
        EXPECT_EQ(log_.directory, c.directory);
        EXPECT_TRUE(fs::is_directory(root_.Native(c.directory)));
    }
    log_.SetDirectory(L"");  // no last character to look at: left as it was
    EXPECT_EQ(log_.directory, L"C:\\y/\\");
    // Only the last level is created; with C:\a missing, creation fails, yet the directory is
    // still stored.
    log_.SetDirectory(L"C:\\a\\b");  // one level only
    EXPECT_EQ(log_.directory, L"C:\\a\\b\\");
    EXPECT_FALSE(fs::exists(root_.Native(L"C:\\a")));
}

TEST_F(LogTest, DayFileThatCannotBeCreatedLeavesStandardOutputUntilTheNextDate) {
    log_.prefixParts = 0;
    log_.SetDirectory(L"C:\\missing\\deeper");
    const std::string dir = root_.Native(L"C:\\missing\\deeper\\");
    EXPECT_EQ(CapturedLine(LogLevel::Info, L"one"), "[Info]|one\n");
    fs::create_directories(dir);
    EXPECT_EQ(CapturedLine(LogLevel::Info, L"two"), "[Info]|two\n");
    // A failed open is not retried for the same date, even once the directory exists; the next
    // date tries again.
    EXPECT_TRUE(fs::is_empty(dir));  // no retry on the same date
    SetNow({2026, 3, 16, 8});
    EXPECT_EQ(CapturedLine(LogLevel::Info, L"three"), "[Info]|three\n");
    EXPECT_EQ(ReadFileBytes(dir + "Installer20260316.log"), "[Info]|three\r\n");
}

TEST_F(LogTest, TwoThreadsNeverInterleaveInsideTheFile) {
    log_.outputTargets = 2;
    log_.prefixParts = 0;
    constexpr int kLines = 1000;
    // Long lines make an interleaving inside a line likely if writes were not serialised.
    const std::wstring payload(600, L'\u6587');
    auto writer = [&](wchar_t tag) {
        for (int i = 0; i < kLines; ++i) Log(LogLevel::Info, L"%lc %04d %ls", tag, i, payload.c_str());
    };
    std::thread a(writer, L'A');
    std::thread b(writer, L'B');
    a.join();
    b.join();

    const std::wstring text = ChsToWide(DayText("20260315"));
    std::vector<std::wstring> lines = SplitW(text, L"\r\n");
    ASSERT_EQ(lines.size(), size_t{2 * kLines + 1});
    EXPECT_EQ(lines.back(), L"");
    lines.pop_back();
    int next[2] = {0, 0};
    for (const std::wstring& line : lines) {
        ASSERT_GE(line.size(), size_t{8});
        // The tag sits at index 7, right after the seven characters of "[Info]|".
        const int who = line[7] == L'A' ? 0 : 1;
        // Each line must be whole, and each thread's numbers must appear in order with none
        // missing.
        ASSERT_EQ(line, FormatW(L"[Info]|%lc %04d %ls", line[7], next[who], payload.c_str()));
        ++next[who];
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

}  // namespace
