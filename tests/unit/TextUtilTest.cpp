/*
 * Tests the text helpers: joining paths and finding the parent path, splitting, printf-style
 * formatting, ASCII upper-casing, and conversion between narrow bytes, wide text, UTF-8 and code
 * page 936. Most cases are tables run through both the narrow and the wide form, with W widening
 * each narrow entry so one table serves both. A rule that recurs is that a conversion fails as a
 * whole: any character or byte sequence that cannot be converted gives an empty result, not a
 * partial one. The fixture only holds a scoped system root for each test.
 */
#include "support/TextUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestRoot.h"

namespace {

class TextUtilTest : public ::testing::Test {
protected:
    testing_support::ScopedSystemRoot root_;
};

// Narrow tables serve both the narrow and the wide form of a helper; NarrowToWide maps
// ASCII one to one.
std::wstring W(const std::string& s) { return NarrowToWide(s); }

TEST_F(TextUtilTest, JoinPathPutsExactlyOneSeparatorBetweenTheParts) {
    struct Case {
        const char* directory;
        const char* name;
        const char* expected;
    };
    // At the join, one separator comes from each side at most, and only one is kept. The
    // directory's trailing separator wins, then the name's leading one; if neither has one, a
    // backslash is added. "C:\\dir" + "/file" keeps the slash. "C:\\dir\\" + "\\\\file" drops one
    // leading backslash and leaves the second. An empty directory gives a leading backslash.
    const Case cases[] = {
        {"C:\\dir\\", "\\file", "C:\\dir\\file"},
        {"C:\\dir", "file", "C:\\dir\\file"},
        {"C:\\dir/", "file", "C:\\dir/file"},
        {"C:\\dir", "\\file", "C:\\dir\\file"},
        {"C:\\dir", "/file", "C:\\dir/file"},
        {"C:\\dir/", "/file", "C:\\dir/file"},
        {"C:\\dir\\", "/file", "C:\\dir\\file"},
        {"C:\\dir\\", "file", "C:\\dir\\file"},
        {"", "a.txt", "\\a.txt"},
        {"", "\\a.txt", "\\a.txt"},
        {"C:\\dir", "", "C:\\dir\\"},
        {"C:\\dir\\", "", "C:\\dir\\"},
        {"", "", "\\"},
        {"C:\\dir\\", "\\\\file", "C:\\dir\\\\file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
        EXPECT_EQ(JoinPathA(c.directory, c.name), c.expected);
        EXPECT_EQ(JoinPathW(W(c.directory), W(c.name)), W(c.expected));
    }
    // With one argument the result is the directory with a trailing backslash added.
    EXPECT_EQ(JoinPathW(L"C:\\dir"), L"C:\\dir\\");
    EXPECT_EQ(JoinPathA("C:\\dir"), "C:\\dir\\");
}

TEST_F(TextUtilTest, ParentPathCutsTheLastComponentAtTheLaterSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Trailing separators of either kind are dropped first. The path is then cut at the later of
    // the last backslash and the last slash. "C:\\a\\b//\\" becomes "C:\\a\\b" and then "C:\\a".
    // "C:\\a\\\\b" only loses the last separator, giving "C:\\a\\". "\\a" is cut at position 0 and
    // gives "".
    const Case cases[] = {
        {"C:\\a\\b\\", "C:\\a"},  {"C:\\a\\b", "C:\\a"},   {"C:\\a", "C:"},
        {"name", ""},             {"", ""},                {"C:\\a/b", "C:\\a"},
        {"C:/a\\b", "C:/a"},      {"C:\\a\\b//\\", "C:\\a"}, {"\\\\", ""},
        {"\\a", ""},              {"C:\\a\\\\b", "C:\\a\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParentPathW(W(c.path)), W(c.expected));
    }
}

TEST_F(TextUtilTest, SplitCutsAtEveryWholeDelimiter) {
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<std::string> pieces;
    };
    // The delimiter matches only as a whole, and n matches give n+1 pieces, so leading, trailing
    // and adjacent delimiters produce empty pieces. Matching runs left to right without overlap:
    // "aaa" at "aa" is cut once at 0, giving "" and "a". An empty delimiter leaves the text whole,
    // and empty text gives one empty piece.
    const Case cases[] = {
        {"a\r\nb", "\r\n", {"a", "b"}},
        {"a\r\n", "\r\n", {"a", ""}},
        {"", "\r\n", {""}},
        {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},
        {"\r\na", "\r\n", {"", "a"}},
        {"a\rb\nc", "\r\n", {"a\rb\nc"}},
        {"C:\\x\\y", "\\", {"C:", "x", "y"}},
        {"C:\\x\\", "\\", {"C:", "x", ""}},
        {"ab", "abc", {"ab"}},
        {"aaa", "aa", {"", "a"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "] at [" + c.delimiter + "]");
        EXPECT_EQ(SplitA(c.text, c.delimiter), c.pieces);
        std::vector<std::wstring> wide;
        for (const std::string& p : c.pieces) wide.push_back(W(p));
        EXPECT_EQ(SplitW(W(c.text), W(c.delimiter)), wide);
    }
}

TEST_F(TextUtilTest, FormatReturnsTheWholeTextAtAnyLength) {
    // Around the first buffer the wide form tries, and far beyond it.
    for (size_t length : {0u, 1u, 255u, 256u, 257u, 511u, 512u, 100000u}) {
        // Each length is also checked inside brackets, so the two added characters carry it across
        // a boundary; 255 becomes 257, for example.
        SCOPED_TRACE(length);
        const std::wstring wide(length, L'x');
        const std::string narrow(length, 'x');
        EXPECT_EQ(FormatW(L"%ls", wide.c_str()), wide);
        EXPECT_EQ(FormatW(L"[%ls]", wide.c_str()), L"[" + wide + L"]");
        EXPECT_EQ(FormatA("%s", narrow.c_str()), narrow);
        EXPECT_EQ(FormatA("[%s]", narrow.c_str()), "[" + narrow + "]");
    }
    // In the wide form %ls takes a wide argument and %s a narrow one, and both may appear in one
    // format.
    EXPECT_EQ(FormatW(L"%02X-%ls-%d-%s", 0xAu, L"\u4e2d\u6587", -5, "ascii"),
              L"0A-\u4e2d\u6587--5-ascii");
    EXPECT_EQ(FormatA("%08lX %s", 0x1A2BUL, "x"), "00001A2B x");
}

TEST_F(TextUtilTest, FormatGivesEmptyWhenAnArgumentCannotBeFormatted) {
    // A narrow argument the runtime cannot decode fails at every buffer size; the growing
    // buffer must stop instead of growing without end.
    EXPECT_EQ(FormatW(L"%s", "\xff\xfe"), L"");
    // A null format gives an empty result in both forms.
    EXPECT_EQ(FormatW(nullptr), L"");
    EXPECT_EQ(FormatA(nullptr), "");
}

TEST_F(TextUtilTest, ToUpperMapsAsciiLettersAndLeavesOtherLatin1Alone) {
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"00-1a-2b-3c-4d-5e", L"00-1A-2B-3C-4D-5E"},
        {L"abcxyz ABC 019 {}", L"ABCXYZ ABC 019 {}"},
        {L"", L""},
        // Below 256 only a-z change.
        {L"\u00e9\u00ff\u00df\u00b5", L"\u00e9\u00ff\u00df\u00b5"},
        // From 256 on the system's mapping applies.
        {L"\u03b1\u03b2", L"\u0391\u0392"},
        {L"\u0430\u044f", L"\u0410\u042f"},
        {L"\u0101", L"\u0100"},
        {L"\u4e2d\u6587", L"\u4e2d\u6587"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(ToUpperW(c.text), c.expected);
    }
}

TEST_F(TextUtilTest, NarrowAndWideCarryExactlyTheBytesZeroTo255) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Each byte maps to the character with the same value from 0 to 255, and WideToNarrow reverses
    // this, so all 256 bytes round-trip.
    const std::wstring wide = NarrowToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(static_cast<int>(wide[b]), b);
    EXPECT_EQ(WideToNarrow(wide), all);

    // The bytes of a code page 936 text stay bytes: one character each.
    EXPECT_EQ(NarrowToWide("\xd6\xd0\xce\xc4"), (std::wstring{0xd6, 0xd0, 0xce, 0xc4}));
    EXPECT_EQ(NarrowToWide(""), L"");
    EXPECT_EQ(WideToNarrow(L""), "");
    // One character above 255 anywhere empties the whole result.
    EXPECT_EQ(WideToNarrow(L"ab\u4e2dcd"), "");
    EXPECT_EQ(WideToNarrow(L"\u0100"), "");
    // An out-of-range value such as wchar_t(-1) also empties the result.
    EXPECT_EQ(WideToNarrow(std::wstring(1, static_cast<wchar_t>(-1))), "");
}

TEST_F(TextUtilTest, Utf8ToWideDecodesValidTextAndRejectsAnyMalformedSequence) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    // Only shortest forms up to U+10FFFF are accepted, and surrogates are not. An embedded NUL
    // survives because the length comes from the string and not from a terminator.
    const Case cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"\xe4\xb8\xad\xe6\x96\x87", L"\u4e2d\u6587"},
        {"\xc2\x80\xdf\xbf", L"\u0080\u07ff"},
        {"\xe0\xa0\x80\xef\xbf\xbf", L"\u0800\uffff"},
        {"\xee\x80\x80", L"\ue000"},
        // malformed: each empties the whole result
        {"a\x80" "b", L""},                 // stray continuation
        {"\xbf", L""},                      // stray continuation alone
        {"a\xe4\xb8", L""},                 // truncated at the end
        {"ok\xe4\xb8ok", L""},              // broken in the middle
        {"\xe4" "a" "\xad", L""},           // continuation missing
        {"\xf4\x90\x80\x80", L""},          // above U+10FFFF
        {"\xf5\x80\x80\x80", L""},          // lead byte beyond Unicode
        {"\xff", L""},
        {"\xc0\xaf", L""},                  // overlong '/'
        {"\xc1\xbf", L""},                  // overlong
        {"\xe0\x80\xaf", L""},              // overlong
        {"\xf0\x80\x80\xaf", L""},          // overlong
        {"\xed\xa0\x80", L""},              // high surrogate
        {"\xed\xbf\xbf", L""},              // low surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected);
    }
}

TEST_F(TextUtilTest, CodePointsAboveFfffBecomeOneWideCharacterOnThisPlatform) {
    const std::wstring smile = Utf8ToWide("\xf0\x9f\x98\x80");
    const std::wstring last = Utf8ToWide("\xf4\x8f\xbf\xbf");
    // The expected form depends on the width of wchar_t: four bytes hold the code point itself,
    // two bytes hold a surrogate pair. Both must encode back to the same four UTF-8 bytes.
    if (sizeof(wchar_t) == 4) {
        EXPECT_EQ(smile, std::wstring(1, static_cast<wchar_t>(0x1F600)));
        EXPECT_EQ(last, std::wstring(1, static_cast<wchar_t>(0x10FFFF)));
    } else {
        EXPECT_EQ(smile, (std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
    }
    EXPECT_EQ(WideToUtf8(smile), "\xf0\x9f\x98\x80");
    EXPECT_EQ(WideToUtf8(last), "\xf4\x8f\xbf\xbf");
}

TEST_F(TextUtilTest, WideToUtf8EncodesAndRejectsInvalidCharacters) {
    struct Case {
        std::wstring text;
        std::string expected;
    };
    // A lone surrogate, a value past 0x10FFFF, or -1 anywhere empties the whole result.
    const Case cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"\u00e9", "\xc3\xa9"},
        {L"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
        {L"\uffff", "\xef\xbf\xbf"},
        {std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b", ""},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), ""},
        {std::wstring(1, static_cast<wchar_t>(-1)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.expected));
        EXPECT_EQ(WideToUtf8(c.text), c.expected);
        // Only successful cases are decoded back, because an empty expected result cannot lead
        // back to the input.
        if (!c.expected.empty()) {
            EXPECT_EQ(Utf8ToWide(c.expected), c.text);
        }
    }
}

TEST_F(TextUtilTest, CodePage936BytesBothWays) {
    struct Case {
        std::wstring text;
        std::string bytes;
    };
    // 936 is GBK, not GB18030: the euro sign is the single byte 0x80 and characters
    // only GB18030 holds cannot be written.
    const Case cases[] = {
        {L"abc", "abc"},
        {L"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
        {L"Orvane\u4e91\u7535\u8111", "Orvane\xd4\xc6\xb5\xe7\xc4\xd4"},
        {L"\u20ac", "\x80"},
        {L"\u00b7\u3000", "\xa1\xa4\xa1\xa1"},
        {L"\r\n", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(WideToChs(c.text), c.bytes);
        EXPECT_EQ(ChsToWide(c.bytes), c.text);
        // AnsiToUtf8 must match decoding from 936 and then encoding as UTF-8, so here it reads its
        // input as code page 936.
        EXPECT_EQ(AnsiToUtf8(c.bytes), WideToUtf8(c.text));
    }
    EXPECT_EQ(WideToChs(L""), "");
    EXPECT_EQ(ChsToWide(""), L"");
    EXPECT_EQ(AnsiToUtf8(""), "");
    // Not in code page 936: the whole result is empty, not a partial text.
    EXPECT_EQ(WideToChs(L"\u4e2d\u00e5"), "");
    EXPECT_EQ(WideToChs(L"a" + std::wstring(1, static_cast<wchar_t>(0x1F600))), "");
    EXPECT_EQ(WideToChs(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
    // Malformed 936 bytes: an invalid byte, a lead byte without its trail byte.
    EXPECT_EQ(ChsToWide("\xff"), L"");
    EXPECT_EQ(ChsToWide("ab\xd6"), L"");
    EXPECT_EQ(AnsiToUtf8("ab\xd6"), "");
}

}  // namespace
