/*
 * Checks the channel cipher against known vectors, its key handling, its last-block padding rule
 * and round trips of padded texts. Helpers turn hex and text into 8-byte blocks and subkeys, and
 * blocks back into bytes and lowercase hex, so every expectation compares plain strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/ChannelCipher.h"

namespace {

std::string FromHex(const std::string& hex) {
    std::string out;
    // Reads two digits at a time; a trailing odd digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

CipherBlock Block(const std::string& bytes) {
    CipherBlock block{};
    // Shorter input is zero-filled and input past 8 bytes is ignored.
    for (size_t i = 0; i < 8 && i < bytes.size(); ++i) block[i] = static_cast<uint8_t>(bytes[i]);
    return block;
}

RoundKeys Keys(const std::string& key) {
    return MakeSubKeys(reinterpret_cast<const uint8_t*>(key.data()));
}

std::string Text(const CipherBlock& block) { return std::string(block.begin(), block.end()); }

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Computed with an independent DES (OpenSSL's) over bit-reversed bytes. For these keys the
// changed table entry selects a bit equal to the one DES selects in every round, so both
// ciphers agree and the vector checks the rest of the algorithm.
const Vector kIndependentVectors[] = {
    {"47029c9d901f10a7", "841dc2149d43208f", "7813debb96472f2f"},
    {"c9edec4e08adad23", "3ff8907b50442ec2", "82e9e0df4f15fd0c"},
};

TEST(ChannelCipher, MatchesIndependentDesWhereTheTablesAgree) {
    for (const Vector& v : kIndependentVectors) {
        SCOPED_TRACE(v.key);
        const RoundKeys keys = Keys(FromHex(v.key));
        // Each vector is checked both ways with the same subkeys.
        EXPECT_EQ(ToHex(Text(EncipherBlock(Block(FromHex(v.plain)), keys))), v.cipher);
        EXPECT_EQ(ToHex(Text(DecipherBlock(Block(FromHex(v.cipher)), keys))), v.plain);
    }
}

TEST(ChannelCipher, ChangedKeyTableEntryShapesTheResult) {
    // Plain DES over the same bit-reversed bytes gives debeb69dd265f7f8; stored channel
    // files depend on the changed table, which gives this value.
    const RoundKeys keys = Keys("tokavi47");
    const std::string cipher = Text(EncipherBlock(Block("[Public]"), keys));
    EXPECT_EQ(ToHex(cipher), "c2847291eab5487b");
    EXPECT_NE(ToHex(cipher), "debeb69dd265f7f8");
    EXPECT_EQ(Text(DecipherBlock(Block(cipher), keys)), "[Public]");
}

TEST(ChannelCipher, TopBitOfEveryKeyByteIsIgnored) {
    const std::string key = "tokavi47";
    const RoundKeys reference = Keys(key);
    for (size_t i = 0; i < 8; ++i) {
        std::string flipped = key;
        // Flipping bit 7 of a byte must leave the subkeys unchanged while flipping bit 6 must
        // change them, checked for each of the 8 bytes.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x80);
        EXPECT_EQ(Keys(flipped), reference) << "byte " << i;
        std::string low = key;
        low[i] = static_cast<char>(low[i] ^ 0x40);
        EXPECT_NE(Keys(low), reference) << "byte " << i;
    }
}

TEST(ChannelCipher, BytesAfterTheEighthKeyByteAreIgnored) {
    // Enciphers with 8 key bytes and deciphers with the same 8 plus a tail, which must match;
    // changing the eighth byte must not.
    const std::string cipher = EncipherChannelText("channel=7", "tokavi47");
    EXPECT_EQ(DecipherChannelBytes(cipher, "tokavi47-and-more"), "channel=7");
    EXPECT_NE(DecipherChannelBytes(cipher, "tokavi48"), "channel=7");
}

struct PaddingCase {
    const char* lastBlockHex;
    size_t kept;
};

const PaddingCase kPaddingCases[] = {
    {"4142434445000003", 5},  // 00 00 03: three bytes added
    {"4142434445464701", 7},  // 01: one byte added, nothing to test before it
    {"4100000000000007", 1},  // 7 bytes added
    {"4142434445464700", 8},  // 00 is no count
    {"4142434445464708", 8},  // 8 or more is no count
    {"4142434445464780", 8},  // 80 or more reads as negative
    {"41424344450005ff", 8},
    {"4142434445000503", 8},  // 00 05 03: the bytes before the count are not all zero
    {"4100000000010007", 8},
};

TEST(ChannelCipher, LastBlockPaddingRule) {
    for (const PaddingCase& c : kPaddingCases) {
        // Each case runs alone through KeptBytesOfLastBlock, with no cipher involved.
        EXPECT_EQ(KeptBytesOfLastBlock(Block(FromHex(c.lastBlockHex))), c.kept) << c.lastBlockHex;
    }
}

TEST(ChannelCipher, LastBlockPaddingRuleAppliesWhenDeciphering) {
    const RoundKeys keys = Keys("tokavi47");
    for (const PaddingCase& c : kPaddingCases) {
        const std::string first = "[Public]";
        const std::string last = FromHex(c.lastBlockHex);
        // A known first block ahead of each case shows the rule touches only the final block: for
        // the first case, 8 + 5 = 13 bytes come back.
        const std::string cipher = Text(EncipherBlock(Block(first), keys)) + Text(EncipherBlock(Block(last), keys));
        EXPECT_EQ(DecipherChannelBytes(cipher, "tokavi47"), first + last.substr(0, c.kept)) << c.lastBlockHex;
    }
}

TEST(ChannelCipher, PaddedTextsRoundTripAtEveryLength) {
    const std::string source = "[Public]\r\nchannel=A1\r\nepCode=E9\r\n";
    // The source is 33 bytes, so lengths 0 to 33 cover every remainder mod 8; length 33 gives 40
    // cipher bytes and length 8 gives 8, with no padding block added.
    for (size_t length = 0; length <= source.size(); ++length) {
        const std::string plain = source.substr(0, length);
        const std::string cipher = EncipherChannelText(plain, "tokavi47");
        EXPECT_EQ(cipher.size() % 8, 0u);
        EXPECT_EQ(cipher.size(), (length + 7) / 8 * 8);
        EXPECT_EQ(DecipherChannelBytes(cipher, "tokavi47"), plain) << "length " << length;
    }
}

TEST(ChannelCipher, PaddingAddsZerosAndTheCount) {
    // The zeros fill all but the last byte and the last byte holds the count: "abc" gets four
    // zeros and 5, a full block gets nothing.
    EXPECT_EQ(PadChannelText("abc"), std::string("abc\0\0\0\0\x05", 8));
    EXPECT_EQ(PadChannelText("abcdefg"), std::string("abcdefg\x01", 8));
    EXPECT_EQ(PadChannelText("abcdefgh"), "abcdefgh");
    EXPECT_EQ(PadChannelText(""), "");
}

TEST(ChannelCipher, PartialTrailingBlockIsDroppedAndEmptyGivesEmpty) {
    const std::string cipher = EncipherChannelText("channel=A1\r\n", "tokavi47");  // 16 bytes
    ASSERT_EQ(cipher.size(), 16u);
    // Trailing bytes short of a block are dropped: 16 + 3 bytes decipher as the 16, 12 bytes as
    // the first block alone, whose last byte is no count so all 8 are kept, and 5 bytes give
    // nothing.
    EXPECT_EQ(DecipherChannelBytes(cipher + "xyz", "tokavi47"), "channel=A1\r\n");
    EXPECT_EQ(DecipherChannelBytes(cipher.substr(0, 12), "tokavi47"), "channel=");
    EXPECT_EQ(DecipherChannelBytes("", "tokavi47"), "");
    EXPECT_EQ(DecipherChannelBytes("short", "tokavi47"), "");
}

}  // namespace
