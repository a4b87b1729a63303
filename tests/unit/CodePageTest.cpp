/*
 * Checks conversions between wide text and the two code pages the platform layer offers, code page
 * 936 and UTF-8. Strict conversions give an empty string for a character the page cannot hold, for
 * malformed bytes, and for any other page. WideToCodePageReplacing puts a given byte in place of
 * each such character and keeps the rest.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestRoot.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root_;
};

// Written as a single wchar_t, so it is one code point only where wchar_t holds 32 bits.
const wchar_t kSmile = static_cast<wchar_t>(0x1F600);

TEST_F(CodePageTest, ConvertsBothPagesAndRefusesWhatAPageCannotHold) {
    struct Case {
        unsigned codePage;
        std::wstring text;
        std::string bytes;  // empty: the text cannot be converted
    };
    // Lengths are explicit, so an embedded NUL converts like any other character. A lone low
    // surrogate 0xDC00 has no UTF-8 form, and page 1252 is refused outright.
    const Case cases[] = {
        {platform::kCodePageChs, L"\u4e2d\u6587 ok", "\xd6\xd0\xce\xc4 ok"},
        {platform::kCodePageChs, L"\u20ac", "\x80"},
        {platform::kCodePageChs, std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
        {platform::kCodePageChs, std::wstring(1, kSmile), ""},
        {platform::kCodePageChs, L"\u00e5", ""},  // GB18030 has it, 936 does not
        {platform::kCodePageUtf8, L"\u4e2d" + std::wstring(1, kSmile), "\xe4\xb8\xad\xf0\x9f\x98\x80"},
        {platform::kCodePageUtf8, std::wstring(1, static_cast<wchar_t>(0xDC00)), ""},
        {1252, L"abc", ""},  // a page the layer does not offer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.codePage << " " << ::testing::PrintToString(c.bytes));
        EXPECT_EQ(platform::WideToCodePage(c.text, c.codePage), c.bytes);
        // The round trip is checked only for cases that convert, because empty bytes mark a
        // failure.
        if (!c.bytes.empty()) {
            EXPECT_EQ(platform::CodePageToWide(c.bytes, c.codePage), c.text);
        }
    }
}

TEST_F(CodePageTest, MalformedBytesGiveEmptyText) {
    // The text ends on a lead byte with no trail byte. One bad byte empties the whole result
    // instead of giving "ab".
    EXPECT_EQ(platform::CodePageToWide("ab\xd6", platform::kCodePageChs), L"");
    EXPECT_EQ(platform::CodePageToWide("\xff", platform::kCodePageChs), L"");
    EXPECT_EQ(platform::CodePageToWide("a\xe4\xb8", platform::kCodePageUtf8), L"");
    // An overlong two-byte UTF-8 form is malformed.
    EXPECT_EQ(platform::CodePageToWide("\xc0\xaf", platform::kCodePageUtf8), L"");
    EXPECT_EQ(platform::CodePageToWide("abc", 1252), L"");
}

TEST_F(CodePageTest, LongTextIsConvertedWhole) {
    // Longer than any single pass of the converter's output buffer.
    std::wstring text;
    std::string bytes;
    // 5000 repetitions make 10000 wide characters and 15000 bytes.
    for (int i = 0; i < 5000; ++i) text += L"\u4e2da", bytes += "\xd6\xd0" "a";
    EXPECT_EQ(platform::WideToCodePage(text, platform::kCodePageChs), bytes);
    EXPECT_EQ(platform::CodePageToWide(bytes, platform::kCodePageChs), text);
}

TEST_F(CodePageTest, ReplacingKeepsTheRestOfTheText) {
    const std::wstring text = L"a" + std::wstring(1, kSmile) + L"\u4e2d\u00e5" +
                              std::wstring(1, static_cast<wchar_t>(0xD800)) + L"z";
    // Trace: a is kept, the emoji becomes ?, 中 becomes two bytes, å becomes ?, the lone high
    // surrogate 0xD800 becomes ?, and z is kept. Each character that cannot be converted gives
    // exactly one replacement byte.
    EXPECT_EQ(platform::WideToCodePageReplacing(text, platform::kCodePageChs, '?'),
              "a?\xd6\xd0??z");
    EXPECT_EQ(platform::WideToCodePageReplacing(L"\u4e2d", platform::kCodePageChs, '?'),
              "\xd6\xd0");
    EXPECT_EQ(platform::WideToCodePageReplacing(L"", platform::kCodePageChs, '?'), "");
}

}  // namespace
