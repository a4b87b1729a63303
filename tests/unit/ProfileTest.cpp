/*
 * Tests ReadProfileString on INI files written into the temp directory of a test root. Write
 * returns the Windows-shaped path. Read passes a buffer size and a fallback, checks that the
 * returned count equals the value's length, and returns the value. The cases cover
 * case-insensitive lookup, quotes stripped only in matching pairs, trimming, the first match
 * winning, truncation to the buffer, encodings chosen by byte order mark, and missing or directory
 * paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "support/TestRoot.h"

namespace {

class Profile : public ::testing::Test {
protected:
    std::wstring Write(const std::string& bytes) {
        const std::wstring path = platform::GetTempDirectory() + L"settings.ini";
        testing_support::WriteFileBytes(root_.Native(path), bytes);
        return path;
    }
    std::wstring Read(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                      size_t buffer = 260, const std::wstring& fallback = L"") {
        // Pre-filled with text so that a result the reader never wrote cannot pass as an empty
        // value.
        std::wstring value = L"junk";
        const size_t count = platform::ReadProfileString(section, key, fallback, &value, buffer, path);
        EXPECT_EQ(count, value.size());
        return value;
    }

    testing_support::ScopedSystemRoot root_;
};

TEST_F(Profile, ValuesAsTheWindowsReaderGivesThem) {
    const std::wstring path = Write(
        "; comment = no\r\n"
        "[Public]\r\n"
        "channel = A1 \r\n"
        "quoted = \"  spaced  \"\r\n"
        "single='x'\r\n"
        "mixed = \"x'\r\n"
        "empty =\r\n"
        "channel = second\r\n"
        "  [ Other ]  \r\n"
        "channel = B2\r\n"
        "[public]\r\n"
        "late = yes\r\n");
    EXPECT_EQ(Read(path, L"Public", L"channel"), L"A1");
    EXPECT_EQ(Read(path, L"PUBLIC", L"CHANNEL"), L"A1");
    EXPECT_EQ(Read(path, L"Public", L"quoted"), L"  spaced  ");
    EXPECT_EQ(Read(path, L"Public", L"single"), L"x");
    EXPECT_EQ(Read(path, L"Public", L"mixed"), L"\"x'");
    // The key exists with an empty value, so it is returned as empty and the fallback is not used.
    EXPECT_EQ(Read(path, L"Public", L"empty", 260, L"fallback"), L"");
    EXPECT_EQ(Read(path, L"Other", L"channel"), L"B2");
    EXPECT_EQ(Read(path, L"Public", L"late", 260, L"none"), L"none");  // only the first section counts
    EXPECT_EQ(Read(path, L"Public", L"comment", 260, L"none"), L"none");
    // The fallback is trimmed too: ' dflt ' comes back as 'dflt'.
    EXPECT_EQ(Read(path, L"Missing", L"channel", 260, L" dflt "), L"dflt");
}

TEST_F(Profile, CutToOneLessThanTheBuffer) {
    const std::wstring path = Write("[Public]\nchannel=" + std::string(300, 'c') + "\n");
    // 300 characters read into a 260 buffer come back as 259, one less than the buffer, so a
    // buffer of 1 yields an empty string.
    EXPECT_EQ(Read(path, L"Public", L"channel"), std::wstring(259, L'c'));
    EXPECT_EQ(Read(path, L"Public", L"channel", 1), L"");
}

TEST_F(Profile, EncodingsByByteOrderMark) {
    // Without a byte order mark the bytes are read as code page 936. EF BB BF switches the reader
    // to UTF-8 and FF FE to UTF-16 little-endian.
    EXPECT_EQ(Read(Write("[Public]\r\nchannel=\xB1\xED\r\n"), L"Public", L"channel"), L"表");
    EXPECT_EQ(Read(Write("\xEF\xBB\xBF[Public]\nchannel=\xE8\xA1\xA8\n"), L"Public", L"channel"), L"表");
    const char utf16Bytes[] = "\xFF\xFE[\0P\0u\0b\0l\0i\0c\0]\0\n\0k\0=\0\x68\x88\n\0";
    // Subtracting one drops only the literal's own terminator and keeps the embedded zero bytes,
    // which a plain const char* constructor would stop at.
    const std::string utf16(utf16Bytes, sizeof utf16Bytes - 1);
    EXPECT_EQ(Read(Write(utf16), L"Public", L"k"), L"表");
    // A line that is no code page 936 text is lost alone.
    EXPECT_EQ(Read(Write("[Public]\r\nbad=\xFF\xFF\r\nchannel=A1\r\n"), L"Public", L"channel"), L"A1");
}

TEST_F(Profile, MissingFileGivesTheDefault) {
    EXPECT_EQ(Read(platform::GetTempDirectory() + L"none.ini", L"Public", L"channel", 260, L"d"), L"d");
    // A directory of that name is no file either.
    const std::wstring folder = platform::GetTempDirectory() + L"folder.ini";
    std::filesystem::create_directories(root_.Native(folder));
    EXPECT_EQ(Read(folder, L"Public", L"channel", 260, L"d"), L"d");
}

}  // namespace
