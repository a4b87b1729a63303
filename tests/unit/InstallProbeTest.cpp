// The install-type decision over real registry hive files of the test's own system root.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "app/UIHelp.h"
#include "check/InstallProbe.h"
#include "cli/RegisteredInstallation.h"
#include "platform/Registry.h"
#include "support/CaseName.h"
#include "support/LogCapture.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;

// What an earlier installation left; nullptr: the value is missing.
struct Installed {
    // installDir and start are joined with JoinPathW to place the client file, so installDir may
    // be given with or without a trailing separator.
    const wchar_t* installDir;
    const wchar_t* start;
    const wchar_t* version;
    bool clientFile;  // the client executable exists at installDir + start
    bool incomplete = false;  // the job that wrote it did not finish
};

// kNothing writes no key at all, because Install returns early when every value is null and
// incomplete is false.
constexpr Installed kNothing{nullptr, nullptr, nullptr, false};
constexpr Installed kComplete{L"C:\\Apps\\Orvane\\", L"ovClient.exe", L"2.0.0.1", true};
// This is the same as kComplete, except that installDir lacks its trailing backslash, so the join
// must supply one.
constexpr Installed kNoSeparator{L"C:\\Apps\\Orvane", L"ovClient.exe", L"2.0.0.1", true};
constexpr Installed kClientDeleted{L"C:\\Apps\\Orvane\\", L"ovClient.exe", L"2.0.0.1", false};
constexpr Installed kNoStart{L"C:\\Apps\\Orvane\\", nullptr, L"2.0.0.1", true};
constexpr Installed kNoVersion{L"C:\\Apps\\Orvane\\", L"ovClient.exe", nullptr, true};
constexpr Installed kOnlyVersion{nullptr, L"ovClient.exe", L"2.0.0.1", true};
constexpr Installed kUnfinished{L"C:\\Apps\\Orvane\\", L"ovClient.exe", L"2.0.0.1", true, true};
// Only the incomplete marker is written, so the key exists but holds no installation values.
constexpr Installed kUnfinishedFreshInstall{nullptr, nullptr, nullptr, false, true};

// One row of the decision table: the service reply (answered, size, serviceVersion), the registry
// state, the command line before and after the call, and the _CHECKTYPE expected.
struct DecisionCase {
    const char* name;
    bool answered;
    int64_t size;
    const wchar_t* serviceVersion;
    Installed installed;
    const char* commandLine;
    _CHECKTYPE expected;
    const char* commandLineAfter;  // the command line once the probe lower-cased it
};

// gtest uses this overload to print a parameter, so a failing case shows its name instead of a
// byte dump.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

const DecisionCase kDecisions[] = {
    {"RequestFailed", false, 100, L"2.0.0.1", kComplete, "", CHECK_NET_ERROR, ""},
    {"RequestFailedWithRepair", false, 100, L"2.0.0.1", kComplete, "REPAIR", CHECK_NET_ERROR, "REPAIR"},
    {"SizeZeroOnACompleteInstallation", true, 0, L"2.0.0.1", kComplete, "", CHECK_ENV_ERROR, ""},
    {"NoKey", true, 100, L"2.0.0.1", kNothing, "", CHECK_INSTALL, ""},
    {"NoKeyWithUninstall", true, 100, L"2.0.0.1", kNothing, "uninstall", CHECK_INSTALL, "uninstall"},
    {"NoKeyWithRepair", true, 100, L"2.0.0.1", kNothing, "REPAIR", CHECK_INSTALL, "REPAIR"},
    {"NoInstallDir", true, 100, L"2.0.0.1", kOnlyVersion, "", CHECK_INSTALL, ""},
    {"NoStart", true, 100, L"2.0.0.1", kNoStart, "", CHECK_INSTALL, ""},
    {"NoVersion", true, 100, L"2.0.0.1", kNoVersion, "repair", CHECK_INSTALL, "repair"},
    {"Repair", true, 100, L"2.0.0.1", kComplete, "repair", CHECK_REPAIR, "repair"},
    {"RepairInCapitals", true, 100, L"2.0.0.1", kComplete, "REPAIR", CHECK_REPAIR, "repair"},
    {"UninstallMixedCase", true, 100, L"2.0.0.1", kComplete, "Uninstall", CHECK_UNINSTALL, "uninstall"},
    {"RepairEvenWhenVersionsDiffer", true, 100, L"3.0.0.0", kComplete, "repair", CHECK_REPAIR, "repair"},
    {"QuotedRepairHasNoEffect", true, 100, L"2.0.0.1", kComplete, "\"repair\"", CHECK_START, "\"repair\""},
    {"TrailingBlankHasNoEffect", true, 100, L"2.0.0.1", kComplete, "repair ", CHECK_START, "repair "},
    {"MoreWordsHaveNoEffect", true, 100, L"3.0.0.0", kComplete, "Uninstall NOW", CHECK_UPGRADE, "uninstall now"},
    {"OnlyAsciiCapitalsChange", true, 100, L"2.0.0.1", kComplete, "A\xC4\xE3Z\xB0\xA1", CHECK_START,
     "a\xC4\xE3z\xB0\xA1"},
    {"EqualVersionsClientPresent", true, 100, L"2.0.0.1", kComplete, "", CHECK_START, ""},
    {"EqualVersionsDirWithoutSeparator", true, 100, L"2.0.0.1", kNoSeparator, "", CHECK_START, ""},
    {"EqualVersionsClientDeleted", true, 100, L"2.0.0.1", kClientDeleted, "", CHECK_INSTALL, ""},
    {"ShorterInstalledVersion", true, 100, L"2.0.0.10", kComplete, "", CHECK_UPGRADE, ""},
    {"HigherInstalledVersion", true, 100, L"2.0.0.0", kComplete, "", CHECK_UPGRADE, ""},
    {"VersionLetterCase", true, 100, L"V2.0.0.1", {L"C:\\A\\", L"c.exe", L"v2.0.0.1", true}, "", CHECK_UPGRADE, ""},
    {"VersionTrailingBlank", true, 100, L"2.0.0.1", {L"C:\\A\\", L"c.exe", L"2.0.0.1 ", true}, "", CHECK_UPGRADE, ""},
    {"OlderLookingButLongerService", true, 100, L"2.0.0.9", {L"C:\\A\\", L"c.exe", L"2.0.1", true}, "", CHECK_UPGRADE, ""},
    // A job that did not finish: the files may be half replaced, the entries half written.
    {"UnfinishedOfTheSameVersion", true, 100, L"2.0.0.1", kUnfinished, "", CHECK_UPGRADE, ""},
    {"UnfinishedRepairedOnRequest", true, 100, L"2.0.0.1", kUnfinished, "repair", CHECK_REPAIR, "repair"},
    {"UnfinishedFreshInstall", true, 100, L"2.0.0.1", kUnfinishedFreshInstall, "", CHECK_INSTALL, ""},
    {"NegativeSizeIsNotZero", true, -1, L"2.0.0.1", kComplete, "", CHECK_START, ""},
};

// SetUp resets the CUIHelp singleton, so context fields from an earlier test cannot carry over
// into this one.
class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override { CUIHelp::ResetForTesting(); }

    // Writes an Installed state as HKCU values under kVendorKey and, when the state asks for one,
    // a client file at installDir joined with start inside the test root.
    void Install(const Installed& in) {
        // There is nothing to write; leaving the key absent is exactly what the NoKey cases need.
        if (!in.installDir && !in.start && !in.version && !in.incomplete) return;
        RegistryKey key;
        ASSERT_EQ(platform::kRegistrySuccess, key.Create(RegistryRoot::CurrentUser, kVendorKey));
        // The incomplete flag is stored as the string 1 under kIncompleteValue. A null value skips
        // its entry, so a missing value is truly absent rather than empty.
        const std::pair<const wchar_t*, const wchar_t*> values[] = {{L"installDir", in.installDir},
                                                                    {L"Start", in.start},
                                                                    {L"Version", in.version},
                                                                    {kIncompleteValue, in.incomplete ? L"1" : nullptr}};
        for (const auto& [name, value] : values) {
            if (value) {
                ASSERT_EQ(platform::kRegistrySuccess, key.SetString(name, value));
            }
        }
        // The client file needs both parts of its path. Its parent folders are created through
        // Native, so it lands inside the test root.
        if (in.clientFile && in.installDir && in.start) {
            const std::string file = root_.Native(JoinPathW(in.installDir, in.start));
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            testing_support::WriteFileBytes(file, "client");
        }
    }

    testing_support::ScopedSystemRoot root_;
    // Members are built in declaration order, so root_ exists before the log capture is
    // constructed from it; swapping the two lines would pass an unbuilt root.
    testing_support::LogCapture log_{root_};
};

class InstallDecision : public ProbeFixture, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(InstallDecision, GivesTheCodeAndFillsTheContext) {
    const DecisionCase& c = GetParam();
    Install(c.installed);
    PackageInfo package;
    package.size = c.size;
    package.version = c.serviceVersion;
    // A copy is used because DecideInstallType may rewrite the command line in place, and the next
    // check inspects what it left.
    std::string commandLine = c.commandLine;

    EXPECT_EQ(c.expected, DecideInstallType(c.answered, package, commandLine));
    EXPECT_EQ(c.commandLineAfter, commandLine);

    // installDir and Start, once read, stay in the context whatever the code.
    const CUIHelp* context = CUIHelp::GetInstance();
    // The registry is read only when the request was answered with a non-zero size; a size of -1
    // counts as non-zero.
    const bool registryRead = c.answered && c.size != 0;
    const bool dirRead = registryRead && c.installed.installDir;
    // When installDir was not read, the context keeps its default folder and client name, so these
    // lines also check the defaults that the reset leaves.
    EXPECT_EQ(dirRead ? c.installed.installDir : L"C:\\Program Files\\ZeruvoRedur", context->installDir);
    EXPECT_EQ(dirRead && c.installed.start ? c.installed.start : L"ovClient.exe", context->clientExe);
}

// Each instance is named after its row, so a failure names the case that failed.
INSTANTIATE_TEST_SUITE_P(Table, InstallDecision, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// A registered directory gets the checks of a chosen one: where the install options would
// refuse it, nothing is installed there, repaired there or uninstalled from there.
TEST_F(ProbeFixture, RegisteredDirectoryTheInstallOptionsWouldRefuseIsNoInstallation) {
    // The list covers drive roots, a drive without a separator, an unmapped drive, rootless and
    // relative paths, and empty text.
    const wchar_t* const refused[] = {L"C:\\", L"C:", L"c:/", L"C:Apps", L"Q:\\Apps\\Orvane\\",
                                      L"\\Apps\\Orvane\\", L"Apps\\Orvane\\", L""};
    for (const wchar_t* dir : refused) {
        SCOPED_TRACE(WideToUtf8(dir));
        CUIHelp::ResetForTesting();
        // The client file where the drive exists (a file on Q: would make the drive).
        const bool onC = dir[0] == L'C' || dir[0] == L'c';
        Install({dir, L"ovClient.exe", L"2.0.0.1", onC});
        PackageInfo package;
        package.size = 100;
        package.version = L"2.0.0.1";
        // Every command line, repair and uninstall included, must fall back to a fresh install.
        for (const char* line : {"", "uninstall", "repair"}) {
            std::string commandLine = line;
            EXPECT_EQ(CHECK_INSTALL, DecideInstallType(true, package, commandLine)) << line;
        }
        EXPECT_EQ(L"C:\\Program Files\\ZeruvoRedur", CUIHelp::GetInstance()->installDir) << "not taken over";
        EXPECT_FALSE(ReadRegisteredInstallation().any) << "orvane-setup without the service agrees";
    }
    // Each refused directory is logged once per DecideInstallType call: three command lines times
    // eight directories gives 24 lines.
    EXPECT_EQ(3u * std::size(refused), log_.Count(L"|[Error]| registered installDir refused [")) << log_.Text();
}

TEST_F(ProbeFixture, FailuresWriteTheirErrorLines) {
    PackageInfo package;
    package.size = 5;
    std::string commandLine;
    EXPECT_EQ(CHECK_NET_ERROR, DecideInstallType(false, package, commandLine));
    package.size = 0;
    EXPECT_EQ(CHECK_ENV_ERROR, DecideInstallType(true, package, commandLine));
    // Each error line ends in CRLF, and the count matches the whole line, ending included.
    EXPECT_EQ(1u, log_.Count(L"|[Error]| Get /pc/UpdateRequest Failed \r\n")) << log_.Text();
    EXPECT_EQ(1u, log_.Count(L"|[Error]| Get /pc/UpdateRequest dwSize 0 \r\n")) << log_.Text();

    // A decided installation writes nothing of its own.
    Install(kComplete);
    package.size = 5;
    package.version = L"2.0.0.1";
    EXPECT_EQ(CHECK_START, DecideInstallType(true, package, commandLine));
    // The count stays at the two lines from above, because a successful decision adds no error
    // line of its own.
    EXPECT_EQ(2u, log_.Count(L"|[Error]|"));
}

// A service version with an embedded NUL is registered and read back as the same text, so
// the next run finds the installation current instead of upgrading it again.
TEST_F(ProbeFixture, VersionWithAnEmbeddedNulMatchesOnTheNextRun) {
    PackageInfo package;
    const std::string answer = "{\"isSuccess\": true, \"data\": {\"version\": \"2.0\\u0000x\", \"size\": \"9\", \"crc\": \"1\"}}";
    // ReadInstallAnswer fills package from the answer text; the answer must be Accepted before its
    // version is used below.
    ASSERT_EQ(InstallAnswer::Accepted, ReadInstallAnswer(answer, &package));
    Install({L"C:\\Apps\\Orvane\\", L"ovClient.exe", package.version.c_str(), true});
    std::string commandLine;
    EXPECT_EQ(CHECK_START, DecideInstallType(true, package, commandLine));
}

// Writes values straight into the HKCU vendor key, so ReadRegString can be tested on its own,
// without the probe.
class RegString : public ::testing::Test {
protected:
    void Set(const std::wstring& name, const std::wstring& value) {
        RegistryKey key;
        ASSERT_EQ(platform::kRegistrySuccess, key.Create(RegistryRoot::CurrentUser, kVendorKey));
        ASSERT_EQ(platform::kRegistrySuccess, key.SetString(name, value));
    }
    testing_support::ScopedSystemRoot root_;
};

TEST_F(RegString, ReadsValuesOfAnyLength) {
    // The value is built longer than 260 characters, the classic MAX_PATH length, to show that
    // values of that size are read whole.
    const std::wstring longDir = L"D:\\" + std::wstring(290, L'深') + L"\\Orvane\\";
    ASSERT_GT(longDir.size(), 260u);
    Set(L"installDir", longDir);
    Set(L"Empty", L"");
    std::wstring out = L"unchanged";
    ASSERT_TRUE(ReadRegString(kVendorKey, L"installDir", out));
    EXPECT_EQ(longDir, out);
    ASSERT_TRUE(ReadRegString(L"software\\ORVANE\\rureraz", L"INSTALLDIR", out)) << "names match in any case";
    EXPECT_EQ(longDir, out);
    ASSERT_TRUE(ReadRegString(kVendorKey, L"Empty", out));
    EXPECT_EQ(L"", out);
}

TEST_F(RegString, LeavesTheOutTextAloneWhenNothingIsRead) {
    std::wstring out = L"unchanged";
    EXPECT_FALSE(ReadRegString(kVendorKey, L"installDir", out)) << "no key";
    Set(L"Start", L"ovClient.exe");
    EXPECT_FALSE(ReadRegString(kVendorKey, L"installDir", out)) << "no value";
    // The value exists only in the child key, so reading the same name from the parent finds
    // nothing and returns false.
    EXPECT_FALSE(ReadRegString(L"Software\\Orvane", L"Start", out)) << "the parent key has no values";
    EXPECT_EQ(L"unchanged", out);
}

TEST_F(RegString, AnUnreadableHiveReadsAsNoInstallation) {
    Set(L"installDir", L"C:\\Apps\\");
    // The hive is kept as the file HKCU.reg under registry in the test root; a directory put in
    // its place makes the hive unreadable.
    std::filesystem::remove_all(root_.path() + "/registry");
    std::filesystem::create_directories(root_.path() + "/registry/HKCU.reg");  // a directory in its place
    std::wstring out = L"unchanged";
    EXPECT_FALSE(ReadRegString(kVendorKey, L"installDir", out));
    EXPECT_EQ(L"unchanged", out);
}

}  // namespace

namespace {

// The data of an expandable string as the registry editor exports it: UTF-16LE bytes with
// the terminating zero, continued over a second line.
std::string HexExpandString(const std::wstring& text) {
    // Each UTF-16 unit is written as its low byte and then its high byte, in two-digit lower-case
    // hex separated by commas. After the eighth byte, a single backslash, CRLF and two spaces
    // continue the data; count keeps growing, so the break happens only once. For example, L"C"
    // gives hex(2):43,00,00,00.
    static const char digits[] = "0123456789abcdef";
    std::string out = "hex(2):";
    size_t count = 0;
    auto add = [&](unsigned byte) {
        if (count > 0) out += ',';
        if (count == 8) out += "\\\r\n  ";
        out += digits[byte >> 4];
        out += digits[byte & 15];
        ++count;
    };
    for (wchar_t c : text + L'\0') {
        add(static_cast<unsigned>(c) & 0xFF);
        add(static_cast<unsigned>(c) >> 8);
    }
    return out;
}

// Values as tools and administrators write them: expandable strings are read as text,
// expanded; values of other types stay unreadable.
TEST_F(RegString, ExpandableStringsAreReadExpandedOtherTypesAreNot) {
    // A hand-written export: installDir holds an environment reference, and Plain holds a percent
    // sign with no closing one. Binary, Number and Multi are REG_BINARY, REG_DWORD and
    // REG_MULTI_SZ data, and the key name is written in a different letter case.
    testing_support::WriteFileBytes(
        root_.path() + "/registry/HKCU.reg",
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
        "\"installDir\"=" + HexExpandString(L"%ProgramFiles%\\Orvane\\") + "\r\n"
        "\"Start\"=" + HexExpandString(L"ovClient.exe") + "\r\n"
        "\"Version\"=\"2.0.0.1\"\r\n"
        "\"Plain\"=" + HexExpandString(L"100% sure") + "\r\n"
        "\"Binary\"=hex:43,00,3a,00,00,00\r\n"
        "\"Number\"=dword:00000001\r\n"
        "\"Multi\"=hex(7):43,00,00,00,00,00\r\n");
    std::wstring out;
    ASSERT_TRUE(ReadRegString(kVendorKey, L"installDir", out));
    // The %ProgramFiles% reference comes back expanded as the test root maps it.
    EXPECT_EQ(L"C:\\Program Files\\Orvane\\", out);
    ASSERT_TRUE(ReadRegString(kVendorKey, L"Plain", out));
    // A lone percent sign starts no variable, so the text comes back unchanged.
    EXPECT_EQ(L"100% sure", out);
    // Values that are not strings are refused, and out is left untouched for each of them.
    for (const wchar_t* other : {L"Binary", L"Number", L"Multi"}) {
        out = L"unchanged";
        EXPECT_FALSE(ReadRegString(kVendorKey, other, out)) << std::string(other, other + wcslen(other));
        EXPECT_EQ(L"unchanged", out);
    }

    // The probe sees the installation for what it is.
    CUIHelp::ResetForTesting();
    // A client file at the expanded path is enough for the probe to count the installation as
    // present.
    testing_support::WriteFileBytes(root_.Native(L"C:\\Program Files\\Orvane\\ovClient.exe"), "client");
    PackageInfo package;
    package.size = 100;
    package.version = L"2.0.0.1";
    std::string commandLine;
    // The context ends up holding the expanded directory, not the raw text with the environment
    // reference.
    EXPECT_EQ(CHECK_START, DecideInstallType(true, package, commandLine));
    EXPECT_EQ(L"C:\\Program Files\\Orvane\\", CUIHelp::GetInstance()->installDir);
}

}  // namespace
