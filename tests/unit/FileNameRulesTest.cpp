/*
 * Checks CheckWindowsName, which gives the one fault that makes a single file name unusable on
 * Windows, or None. Also checks NameFaultText, which must give text for each fault and empty text
 * for None.
 */
#include "support/FileNameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileNameRules, NamesWindowsCannotHold) {
    struct Case {
        std::wstring name;
        NameFault fault;
    };
    // Device names match in any case, with or without extensions. Near misses such as console,
    // com10, lpt0 and nul_ pass, while a superscript one after com counts. "prn " is a
    // trailing-space fault, but "prn .log" is a device name. "." and ".." pass.
    const Case cases[] = {
        {L"ovClient.exe", NameFault::None},
        {L"..d", NameFault::None},
        {L"b..c", NameFault::None},
        {L".config", NameFault::None},
        {L"云电脑", NameFault::None},
        {L"console", NameFault::None},
        {L"com10", NameFault::None},
        {L"lpt0", NameFault::None},
        {L"nul_", NameFault::None},
        {L".", NameFault::None},
        {L"..", NameFault::None},
        {L"", NameFault::Empty},
        {L"con", NameFault::DeviceName},
        {L"CON", NameFault::DeviceName},
        {L"Nul.txt", NameFault::DeviceName},
        {L"aux.tar.gz", NameFault::DeviceName},
        {L"prn ", NameFault::TrailingDotOrSpace},
        {L"prn .log", NameFault::DeviceName},
        {L"COM1", NameFault::DeviceName},
        {L"lpt9.dat", NameFault::DeviceName},
        {L"com\u00B9", NameFault::DeviceName},
        {L"x:stream", NameFault::ReservedCharacter},
        {L"a<b", NameFault::ReservedCharacter},
        {L"a>b", NameFault::ReservedCharacter},
        {L"say\"hi\"", NameFault::ReservedCharacter},
        {L"a|b", NameFault::ReservedCharacter},
        {L"what?", NameFault::ReservedCharacter},
        {L"*.exe", NameFault::ReservedCharacter},
        {std::wstring(L"a\x01" L"b"), NameFault::ControlCharacter},
        {L"tab\there", NameFault::ControlCharacter},
        {L"line\n", NameFault::ControlCharacter},
        {L"trailing.", NameFault::TrailingDotOrSpace},
        {L"x..", NameFault::TrailingDotOrSpace},
        {L"trailing ", NameFault::TrailingDotOrSpace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckWindowsName(c.name), c.fault) << std::string(c.name.begin(), c.name.end());
        // The text is empty exactly when there is no fault.
        EXPECT_EQ(std::string(NameFaultText(c.fault)).empty(), c.fault == NameFault::None);
    }
}

}  // namespace
