/*
 * Tests two readers of installer files: ReadInstallerSetting, which looks up one key in the
 * [Installer] section of dat.ini in the temp directory, and DecipherFile, which turns an
 * enciphered channel file into a plain file and returns a result code. Each fixture holds a
 * ScopedSystemRoot. Paths under the temp directory pass through root_.Native to real files, which
 * the tests write and read back byte for byte. Enciphered input is made with EncipherChannelText
 * under kChannelKey, so the deciphering tests check a round trip rather than fixed cipher bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Staging.h"
#include "comm/ChannelCipher.h"
#include "comm/ChannelSettings.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The fixture owns the system root for one test, so every dat.ini written here starts from a fresh
// temp directory.
class ChannelSettings : public ::testing::Test {
protected:
    // The temporary directory ends in a backslash; callers add "\dat.ini" all the same.
    std::wstring DatIniPath() const { return platform::GetTempDirectory() + L"\\dat.ini"; }
    // Writes the bytes unchanged, with no conversion, so each case sets its own encoding and CRLF
    // line ends.
    void WriteDatIni(const std::string& bytes) { WriteFileBytes(root_.Native(DatIniPath()), bytes); }

    testing_support::ScopedSystemRoot root_;
};

TEST_F(ChannelSettings, ShippedTemplateMarksAPlainInstaller) {
    // The shipped template is module resource DATA/105, staged under the name dat.ini. The
    // assertion stops the test if staging fails, because a missing file would also read as empty
    // text below.
    ASSERT_TRUE(StageResourceToTemp(L"dat.ini", platform::FindModuleResource(L"DATA", 105)));
    // Only InstallType carries a value in the shipped section. Keys whose template line ends after
    // '=' (even with a trailing space) read as empty.
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"InstallType"), L"0");
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"InstallerPath"), L"");
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"DisPlayName"), L"");
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"UpdateIco"), L"");  // another section
}

TEST_F(ChannelSettings, InstallTypeLines) {
    struct Case {
        std::string line;
        std::wstring value;
    };
    // The value is kept as text, so "00" stays "00". Spaces and tabs around it are trimmed, as in
    // "=  0  " giving "0". The key matches in any case. A '#' line is a comment, so that case
    // finds no key and gives empty text.
    const Case cases[] = {
        {"InstallType = 0", L"0"}, {"InstallType =", L""},      {"InstallType = 00", L"00"},
        {"InstallType =  0  ", L"0"}, {"installtype=1", L"1"},   {"# InstallType = 0", L""},
        {"InstallType\t=\t0\t", L"0"},
    };
    for (const Case& c : cases) {
        // Each case rewrites the whole file: a blank first line, the header, a '#' comment line of
        // non-ASCII bytes, then the line under test, all with CRLF ends.
        WriteDatIni("\r\n[Installer]\r\n#\xB0\xB2\xD7\xB0\xC0\xE0\xD0\xCD\r\n" + c.line + "\r\n");
        EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"InstallType"), c.value) << c.line;
    }
}

TEST_F(ChannelSettings, SectionAndKeyInAnyCaseAndValuesInCodePage936) {
    // An upper-case header still matches a lower-case key request, and the value bytes are turned
    // into wide text through code page 936.
    WriteDatIni("[INSTALLER]\r\nInstallerShortcut = \xB1\xED\xB8\xF1\r\n");
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"installershortcut"), L"表格");
}

TEST_F(ChannelSettings, LongValuesAreCutTo4095Characters) {
    WriteDatIni("[Installer]\r\nInstallerPath=" + std::string(5000, 'p') + "\r\n");
    // A 5000-byte value comes back as exactly 4095 characters. The reader cuts at a fixed limit
    // and does not fail.
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"InstallerPath"), std::wstring(4095, L'p'));
}

TEST_F(ChannelSettings, MissingFileGivesEmptyText) {
    // No file was written, so a missing file reads the same as a missing key: empty text.
    EXPECT_EQ(ReadInstallerSetting(DatIniPath(), L"InstallType"), L"");
}

class DecipherFileTest : public ::testing::Test {
protected:
    // Narrow gives DecipherFile its code page 936 path through WideToChs. Native gives the real
    // path used to write and check the same file directly.
    std::string Narrow(const std::wstring& name) const { return WideToChs(platform::GetTempDirectory()) + "\\" + WideToChs(name); }
    std::string Native(const std::wstring& name) const { return root_.Native(platform::GetTempDirectory() + name); }

    testing_support::ScopedSystemRoot root_;
};

TEST_F(DecipherFileTest, DeciphersIntoThePlainFile) {
    const std::string text = "[Public]\r\nchannel=A1\r\nepCode=E9\r\n";
    WriteFileBytes(Native(L"NetLink.dat"), EncipherChannelText(text, kChannelKey));
    WriteFileBytes(Native(L"NetLink.ini"), std::string(100, 'x'));  // a longer old file
    // A result of 1 means the plain file was written.
    EXPECT_EQ(DecipherFile(Narrow(L"NetLink.dat"), kChannelKey, Narrow(L"NetLink.ini")), 1);
    // The output holds exactly the plain text, so the longer old file is truncated rather than
    // overwritten only at its start.
    EXPECT_EQ(ReadFileBytes(Native(L"NetLink.ini")), text);
}

TEST_F(DecipherFileTest, ResultCodes) {
    // A missing input gives -3 before any output is opened, so out.ini is never created.
    EXPECT_EQ(DecipherFile(Narrow(L"missing.dat"), kChannelKey, Narrow(L"out.ini")), -3);
    EXPECT_FALSE(std::filesystem::exists(Native(L"out.ini")));
    WriteFileBytes(Native(L"NetLink.dat"), EncipherChannelText("x", kChannelKey));
    // The input is readable but the output directory does not exist, which gives -1 rather than
    // -3.
    EXPECT_EQ(DecipherFile(Narrow(L"NetLink.dat"), kChannelKey, Narrow(L"no\\such\\dir\\out.ini")), -1);
    // An empty input path counts as unreadable input: -3.
    EXPECT_EQ(DecipherFile(std::string(), kChannelKey, Narrow(L"out.ini")), -3);
    // A directory in place of the enciphered file: nothing is read and nothing written.
    std::filesystem::create_directories(Native(L"folder.dat"));
    WriteFileBytes(Native(L"kept.ini"), "old");
    EXPECT_EQ(DecipherFile(Narrow(L"folder.dat"), kChannelKey, Narrow(L"kept.ini")), -3);
    EXPECT_EQ(ReadFileBytes(Native(L"kept.ini")), "old");
}

TEST_F(DecipherFileTest, EmptyOrTruncatedFilesGiveTheirWholeBlocks) {
    WriteFileBytes(Native(L"empty.dat"), "");
    // An empty input still succeeds and leaves an empty output file.
    EXPECT_EQ(DecipherFile(Narrow(L"empty.dat"), kChannelKey, Narrow(L"empty.ini")), 1);
    EXPECT_EQ(ReadFileBytes(Native(L"empty.ini")), "");

    const std::string cipher = EncipherChannelText("[Public]\r\nchannel=7\r\n", kChannelKey);
    WriteFileBytes(Native(L"cut.dat"), cipher.substr(0, 19));
    EXPECT_EQ(DecipherFile(Narrow(L"cut.dat"), kChannelKey, Narrow(L"cut.ini")), 1);
    // Deciphering works in whole 8-byte blocks and drops a trailing partial block. 19 bytes hold
    // two whole blocks, so 16 bytes come out: "[Public]" (8) and "\r\nchanne" (8).
    EXPECT_EQ(ReadFileBytes(Native(L"cut.ini")), "[Public]\r\nchanne");

    WriteFileBytes(Native(L"short.dat"), "abc");
    EXPECT_EQ(DecipherFile(Narrow(L"short.dat"), kChannelKey, Narrow(L"short.ini")), 1);
    // Three bytes are less than one block, so the output is empty but the result is still 1.
    EXPECT_EQ(ReadFileBytes(Native(L"short.ini")), "");
}

TEST_F(DecipherFileTest, PathsInCodePage936) {
    const std::wstring dir = platform::GetTempDirectory() + L"频道";
    std::filesystem::create_directories(root_.Native(dir));
    WriteFileBytes(root_.Native(dir + L"\\NetLink.dat"), EncipherChannelText("[Public]", kChannelKey));
    const std::string narrowDir = WideToChs(dir);
    // Both paths contain the wide directory name narrowed through WideToChs, so DecipherFile must
    // open code page 936 paths.
    EXPECT_EQ(DecipherFile(narrowDir + "\\NetLink.dat", kChannelKey, narrowDir + "\\NetLink.ini"), 1);
    EXPECT_EQ(ReadFileBytes(root_.Native(dir + L"\\NetLink.ini")), "[Public]");
}

TEST_F(DecipherFileTest, KeyBytesAfterTheEighthAreIgnored) {
    WriteFileBytes(Native(L"NetLink.dat"), EncipherChannelText("[Public]\r\n", kChannelKey));
    // The longer key deciphers to the same text, so only its first eight bytes take part.
    EXPECT_EQ(DecipherFile(Narrow(L"NetLink.dat"), "tokavi47 and the rest", Narrow(L"NetLink.ini")), 1);
    EXPECT_EQ(ReadFileBytes(Native(L"NetLink.ini")), "[Public]\r\n");
}

}  // namespace
