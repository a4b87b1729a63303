/*
 * Tests the toolkit's attribute parsers: colors, rectangles and image references with their
 * options, plus a header reader that reports an image's format, size and frame count. Each parser
 * takes an output pointer and returns success. The color and rectangle tests fill the output with
 * a sentinel first, to show that a failed parse leaves it untouched. Colors and rectangles are
 * parameterized tables, and the image inputs are byte strings built by hand.
 */
#include <gtest/gtest.h>

#include "toolkit/Attributes.h"
#include "toolkit/ImageInfo.h"

namespace {

using toolkit::UiColor;
using toolkit::UiRect;

struct ColorCase {
    const wchar_t* text;
    bool ok;
    UiColor value;
};

class ColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorTest, ReadsTheTwoWrittenForms) {
    UiColor out = 0x12345678;
    EXPECT_EQ(toolkit::ParseColor(GetParam().text, &out), GetParam().ok);
    // On success the output holds the parsed value; otherwise it still holds the sentinel.
    EXPECT_EQ(out, GetParam().ok ? GetParam().value : 0x12345678u) << "the output is left alone on failure";
}

// The # form takes exactly six hex digits and sets alpha to FF, so "#1C1C1E" becomes 0xFF1C1C1E.
// The 0x or 0X form takes up to eight digits as the number itself. Spaces around the text are
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Forms, ColorTest,
    testing::Values(ColorCase{L"#1C1C1E", true, 0xFF1C1C1E}, ColorCase{L"#ffffff", true, 0xFFFFFFFF},
                    ColorCase{L"0xFF5A5A5A", true, 0xFF5A5A5A}, ColorCase{L"0XFFFFFFFF", true, 0xFFFFFFFF},
                    // Six digits after 0x are a number with alpha 0, as written.
                    ColorCase{L"0xFFFFFF", true, 0x00FFFFFF}, ColorCase{L" #2A272E ", true, 0xFF2A272E},
                    ColorCase{L"#12345", false, 0}, ColorCase{L"#1234567", false, 0},
                    ColorCase{L"#GG0000", false, 0}, ColorCase{L"0x", false, 0},
                    ColorCase{L"0x123456789", false, 0}, ColorCase{L"red", false, 0}, ColorCase{L"", false, 0}));

struct RectCase {
    const wchar_t* text;
    bool ok;
    UiRect value;
};

class RectTest : public testing::TestWithParam<RectCase> {};

TEST_P(RectTest, ReadsFourNumbers) {
    // Sentinel output that must survive a failed parse.
    UiRect out{-9, -9, -9, -9};
    EXPECT_EQ(toolkit::ParseRect(GetParam().text, &out), GetParam().ok);
    if (GetParam().ok) EXPECT_EQ(out, GetParam().value);
    else EXPECT_EQ(out, (UiRect{-9, -9, -9, -9}));
}

// Exactly four comma-separated integers are required. Spaces around the numbers, negative values
// and zero sizes are accepted; an empty field fails.
INSTANTIATE_TEST_SUITE_P(
    Forms, RectTest,
    testing::Values(RectCase{L"577,10,590,23", true, {577, 10, 590, 23}},
                    RectCase{L" 0, 312 ,600,522", true, {0, 312, 600, 522}},
                    RectCase{L"290,267,0,0", true, {290, 267, 0, 0}}, RectCase{L"-5,0,5,10", true, {-5, 0, 5, 10}},
                    RectCase{L"1,2,3", false, {}}, RectCase{L"1,2,3,4,5", false, {}},
                    RectCase{L"a,b,c,d", false, {}}, RectCase{L"1,,3,4", false, {}}, RectCase{L"", false, {}}));

TEST(ImageRefTest, ReadsFileAndDestination) {
    // Bare text is the file name. Otherwise the text is key='value' or key="value" pairs, and the
    // quotes allow spaces inside a value. A reference without a file counts as empty, even when it
    // has a destination.
    toolkit::ImageRef r = toolkit::ParseImageRef(L"file='expand.png' dest='73,8,81,14'");
    EXPECT_EQ(r.file, L"expand.png");
    EXPECT_TRUE(r.hasDest);
    EXPECT_EQ(r.dest, (UiRect{73, 8, 81, 14}));

    r = toolkit::ParseImageRef(L"background.png");
    EXPECT_EQ(r.file, L"background.png");
    EXPECT_FALSE(r.hasDest);

    r = toolkit::ParseImageRef(L"file=\"a b.png\"");
    EXPECT_EQ(r.file, L"a b.png");

    EXPECT_TRUE(toolkit::ParseImageRef(L"").IsEmpty());
    EXPECT_TRUE(toolkit::ParseImageRef(L"dest='1,2,3,4'").IsEmpty()) << "no file, nothing to draw";
}

TEST(ImageRefTest, ReadsSourceAndCorners) {
    toolkit::ImageRef r = toolkit::ParseImageRef(L"file='shadow.png' source='0,0,30,30' corner='5,6,7,8' fade='9'");
    EXPECT_EQ(r.file, L"shadow.png");
    EXPECT_TRUE(r.hasSource);
    EXPECT_EQ(r.source, (UiRect{0, 0, 30, 30}));
    EXPECT_EQ(r.corner, (UiRect{5, 6, 7, 8}));
    EXPECT_FALSE(r.hasDest);

    // An unreadable source leaves hasSource false, and corner stays an empty rectangle when it is
    // not given.
    r = toolkit::ParseImageRef(L"file='a.png' source='x'");
    EXPECT_FALSE(r.hasSource) << "an unreadable source draws the whole image";
    EXPECT_EQ(r.corner, UiRect{});
}

// A GIF of a 7 x 5 screen with two 1 x 1 frames.
std::string TwoFrameGif() {
    // Both strings are built with explicit lengths because they contain NUL bytes. Appending the
    // same frame twice gives the two frames the test expects.
    std::string header("GIF89a\x07\x00\x05\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    std::string frame("\x21\xf9\x04\x01\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 23);
    return header + frame + frame + "\x3b";
}

TEST(ImageInfoTest, ReadsSizeAndFrames) {
    toolkit::ImageInfo info;
    ASSERT_TRUE(toolkit::ReadImageInfo(TwoFrameGif(), &info));
    EXPECT_EQ(info.format, toolkit::ImageFormat::Gif);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.frames, 2);

    // The explicit length of 29 keeps the embedded NUL bytes. From these bytes the test expects
    // 600 by 422 and one frame.
    std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x02\x58\x00\x00\x01\xa6\x08\x06\x00\x00\x00", 29);
    ASSERT_TRUE(toolkit::ReadImageInfo(png, &info));
    EXPECT_EQ(info.format, toolkit::ImageFormat::Png);
    EXPECT_EQ(info.width, 600);
    EXPECT_EQ(info.height, 422);
    EXPECT_EQ(info.frames, 1);
}

TEST(ImageInfoTest, RefusesCutAndForeignBytes) {
    toolkit::ImageInfo info;
    std::string gif = TwoFrameGif();
    // Dropping six bytes leaves the second frame incomplete, and the whole read must then fail
    // instead of reporting the frames read so far.
    EXPECT_FALSE(toolkit::ReadImageInfo(gif.substr(0, gif.size() - 6), &info)) << "frame data cut short";
    // A signature alone, without the size data after it, fails for both formats.
    EXPECT_FALSE(toolkit::ReadImageInfo("GIF89a", &info));
    EXPECT_FALSE(toolkit::ReadImageInfo("\x89PNG\r\n\x1a\n", &info));
    EXPECT_FALSE(toolkit::ReadImageInfo("<?xml version='1.0'?>", &info));
    EXPECT_FALSE(toolkit::ReadImageInfo("", &info));
}

}  // namespace
