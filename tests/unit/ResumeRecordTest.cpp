// The record beside a partial package and the range header of a 206 answer: only a whole,
// consistent text counts.
#include "comm/download/ResumeRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/download/ContentRange.h"

namespace {

// Extents are start, end and done, where done is an offset inside the extent: 200 of the first 500
// bytes and all of the second, so BytesDone is (200 - 0) + (1000 - 500) = 700.
ResumeRecord Sample() {
    ResumeRecord r;
    r.url = "https://h/download/cloud_pc.7z";
    r.size = 1000;
    r.crc = 4188977272;
    r.length = 1000;
    r.etag = "\"abc-3e8\"";
    r.extents = {{0, 500, 200}, {500, 1000, 1000}};
    return r;
}

TEST(ResumeRecordText, RoundTrips) {
    ResumeRecord back;
    ASSERT_TRUE(ParseResumeRecord(FormatResumeRecord(Sample()), &back));
    EXPECT_EQ(back.url, Sample().url);
    // 4188977272 is above the signed 32-bit range, so this equality would catch a crc read back
    // through a signed 32-bit type.
    EXPECT_EQ(back.crc, 4188977272);
    EXPECT_EQ(back.etag, Sample().etag);
    ASSERT_EQ(back.extents.size(), 2u);
    EXPECT_EQ(back.extents[0].done, 200u);
    EXPECT_EQ(back.BytesDone(), 700u);
    // Not complete because the first extent stops at offset 200 of its 500.
    EXPECT_FALSE(back.Complete());
}

TEST(ResumeRecordText, DamagedOrInconsistentTextIsNoRecord) {
    const std::string good = FormatResumeRecord(Sample());
    // Makes a variant of the good text by replacing the first occurrence of one piece, so each row
    // breaks exactly one rule.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each row breaks one rule: text cut short or trailing the end line, an unknown header or
    // line, a done past its extent's end, extents that overlap or pass the file, a length that
    // disagrees, or a number not written in plain digits.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"cut before the end line", good.substr(0, good.size() - 4)},
        {"cut inside a number", good.substr(0, good.find("extent 0 500 2") + 14)},
        {"text after the end line", good + "extent 0 1 1\n"},
        {"other header", replaced("orvane-resume 1", "orvane-resume 2")},
        {"done beyond its extent", replaced("0 500 200", "0 500 600")},
        {"overlapping extents", replaced("500 1000 1000", "400 1000 1000")},
        {"extent beyond the file", replaced("500 1000 1000", "500 1001 1000")},
        {"file longer than announced", replaced("length 1000", "length 1001")},
        {"not a number", replaced("size 1000", "size 1e3")},
        {"unknown line", replaced("etag", "tag")},
        {"empty", ""},
    };
    for (const auto& row : rows) {
        ResumeRecord r;
        EXPECT_FALSE(ParseResumeRecord(row.text, &r)) << row.name;
    }
}

TEST(ContentRangeHeader, OnlyTheExactFormCounts) {
    ContentRange r;
    // Both bounds are inclusive: 100-199 is 100 bytes of a 1000-byte file.
    ASSERT_TRUE(ParseContentRange("bytes 100-199/1000", &r));
    EXPECT_EQ(r.first, 100u);
    EXPECT_EQ(r.last, 199u);
    EXPECT_EQ(r.total, 1000u);
    // Refused: an unknown total, an unsatisfied range, first after last, a last at or past the
    // total, another unit, a sign, a trailing blank and empty text.
    for (const char* bad : {"bytes 100-199/*", "bytes */1000", "bytes 200-100/1000", "bytes 100-1000/1000",
                            "items 1-2/3", "bytes -5-9/10", "bytes 1-2/3 ", ""}) {
        EXPECT_FALSE(ParseContentRange(bad, &r)) << bad;
    }
}

}  // namespace
