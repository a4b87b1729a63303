/*
 * Checks ExpandEnvironmentText from the POSIX layer. It replaces %NAME% references with the values
 * of an emulated machine: fixed folders under C:, the temp directory, and variables from the real
 * process environment. Names match in any case. Unknown names and lone or doubled percent signs
 * stay as written.
 */
#include "platform/detail/Environment_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Paths.h"
#include "support/TestRoot.h"

namespace {

// Expandable registry values on the POSIX layer.
TEST(EnvironmentText, ReferencesBecomeTheEmulatedMachinesValues) {
    testing_support::ScopedSystemRoot root;
    // A real environment variable, removed at the end, shows that unknown names fall through to
    // the process environment.
    setenv("ORVANE_APPS_DIR", "D:\\Apps", 1);
    std::wstring temp = platform::GetTempDirectory();
    // The temp directory ends in a backslash, but %TEMP% expands without one.
    temp.pop_back();
    struct Case {
        std::wstring text;
        std::wstring expanded;
    };
    // In "%a%SystemDrive%", a is unknown, so "%a" is kept and its closing % starts the next
    // reference, which expands to C:.
    const Case cases[] = {
        {L"%ProgramFiles%\\ZeruvoRedur\\", L"C:\\Program Files\\ZeruvoRedur\\"},
        {L"%PROGRAMFILES(x86)%", L"C:\\Program Files (x86)"},
        {L"%SystemDrive%%HOMEPATH%", L"C:\\Users\\user"},
        {L"%userprofile%\\Desktop", L"C:\\Users\\user\\Desktop"},
        {L"%LocalAppData%\\Orvane", L"C:\\Users\\user\\AppData\\Local\\Orvane"},
        {L"%TEMP%\\x", temp + L"\\x"},
        {L"%windir%", L"C:\\Windows"},
        {L"%ORVANE_APPS_DIR%\\Orvane", L"D:\\Apps\\Orvane"},
        {L"no references", L"no references"},
        {L"100%", L"100%"},
        {L"%%", L"%%"},
        {L"%NO_SUCH_VARIABLE_HERE%\\x", L"%NO_SUCH_VARIABLE_HERE%\\x"},
        {L"%a%SystemDrive%", L"%aC:"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::detail::ExpandEnvironmentText(c.text), c.expanded) << std::string(c.text.begin(), c.text.end());
    }
    unsetenv("ORVANE_APPS_DIR");
}

}  // namespace
