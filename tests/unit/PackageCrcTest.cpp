/*
 * Tests the package CRC-32. FileCrc32 streams a file through the reflected table that
 * MakeCrc32Table fills and Crc32Table returns. PackageCrcMatches compares that result with an
 * expected value held as a 64-bit integer. TableCrc is the byte-at-a-time reference, and the
 * fixture writes bytes to a Windows-shaped path inside the test root, so each file test compares
 * the streamed CRC with that reference or with the standard check value.
 */
#include "install/PackageCrc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "support/TestRoot.h"

namespace {

using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;

// The byte-by-byte form over the table, as the package check defines the CRC.
uint32_t TableCrc(const std::string& bytes) {
    MakeCrc32Table();
    const uint32_t* table = Crc32Table();
    // Starting at all ones and inverting at the end cancel each other on empty input, which is why
    // an empty file gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = (c >> 8) ^ table[(c ^ b) & 0xFF];
    return ~c;
}

class FileCrc32Test : public ::testing::Test {
protected:
    uint32_t CrcOf(const std::string& bytes) {
        WriteFileBytes(root_.Native(L"C:\\pkg\\tmpClient"), bytes);
        // The sentinel value means a call that reported success without writing the result would
        // fail the comparisons.
        uint32_t crc = 0xDEADBEEF;
        EXPECT_EQ(0, FileCrc32(L"C:\\pkg\\tmpClient", &crc));
        return crc;
    }
    ScopedSystemRoot root_;
};

TEST_F(FileCrc32Test, KnownAnswers) {
    EXPECT_EQ(0xCBF43926u, CrcOf("123456789"));
    EXPECT_EQ(0u, CrcOf(""));
    EXPECT_EQ(0xCBF43926u, TableCrc("123456789"));
}

// Sizes around the streaming block boundaries: every byte must be counted once.
TEST_F(FileCrc32Test, LargeFilesMatchTheTableDefinition) {
    std::mt19937 random(7);
    // One byte short of 4 KiB, one past 64 KiB, three past 8 MiB and exactly 16 MiB, so the last
    // block a read takes ends both on and off power-of-two boundaries.
    for (size_t size : {size_t{4095}, size_t{65537}, (size_t{8} << 20) + 3, (size_t{16} << 20)}) {
        std::string bytes(size, '\0');
        // The fixed seed 7 gives the same contents on every run.
        for (char& c : bytes) c = static_cast<char>(random());
        EXPECT_EQ(TableCrc(bytes), CrcOf(bytes)) << "size " << size;
    }
}

TEST_F(FileCrc32Test, MissingFileLeavesTheResultAlone) {
    uint32_t crc = 0x12345678;
    EXPECT_EQ(-1, FileCrc32(L"C:\\pkg\\missing", &crc));
    EXPECT_EQ(0x12345678u, crc);
    EXPECT_EQ(-1, FileCrc32(L"C:\\", &crc));  // a directory is no package
    EXPECT_EQ(0x12345678u, crc);
}

TEST(Crc32TableTest, EntriesAreTheReflectedShifts) {
    MakeCrc32Table();
    EXPECT_EQ(0x00000000u, Crc32Table()[0]);
    EXPECT_EQ(0x77073096u, Crc32Table()[1]);
    // Index 128 has only its top bit set, so seven shifts bring it to 1 and the eighth XORs in the
    // reflected polynomial 0xEDB88320 itself.
    EXPECT_EQ(0xEDB88320u, Crc32Table()[128]);
    EXPECT_EQ(0x2D02EF8Du, Crc32Table()[255]);
}

// 3421780262 is 0xCBF43926 in decimal, so the first case matches. The same bits read as a signed
// 32-bit value are negative, and -1 differs from 4294967295. A match therefore needs the expected
// value to equal the CRC read as an unsigned number.
TEST(PackageCrcMatchesTest, OnlyTheUnsignedValueMatches) {
    struct Case {
        int64_t expected;
        uint32_t crc;
        bool matches;
    } cases[] = {
        {3421780262LL, 0xCBF43926u, true},
        {0, 0, true},
        {static_cast<int32_t>(0xCBF43926u), 0xCBF43926u, false},  // signed 32-bit reading
        {0x1CBF43926LL, 0xCBF43926u, false},                       // high bits set
        {-1, 0xFFFFFFFFu, false},
        {4294967295LL, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, PackageCrcMatches(c.expected, c.crc)) << c.expected;
    }
}

}  // namespace
