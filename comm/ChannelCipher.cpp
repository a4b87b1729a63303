/*
 * Enciphers and deciphers channel text with a DES-structured block cipher over 8-byte blocks, each
 * block handled on its own with the same keys. Keys come from the first eight bytes of the key
 * text, zero-filled when shorter, which MakeSubKeys expands into sixteen round keys. Each block is
 * spread into one byte per bit, permuted through the tables, run through sixteen Feistel rounds by
 * RunRounds, and packed back into bytes. Text is padded to a multiple of eight before enciphering,
 * and deciphering strips that padding from the last block only.
 */
#include "comm/ChannelCipher.h"

#include <algorithm>

namespace {

// Tables as DES defines them, 1-based bit positions.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr uint8_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr uint8_t kRoundPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kKeyPermutation1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The 36th entry is 47 (DES has 48); stored channel files were made with this table.
constexpr uint8_t kKeyPermutation2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 47,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The rotations add up to 28, so after the sixteenth round each key half is back where it started.
constexpr uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

using Bits64 = std::array<uint8_t, 64>;
using Bits32 = std::array<uint8_t, 32>;

// Bit k (0-based) of the array is bit k % 8 of byte k / 8, least significant bit first.
Bits64 BytesToBits(const uint8_t* bytes) {
    // Reads exactly eight bytes; e.g. a first byte of 0x05 gives bits[0]=1, bits[1]=0, bits[2]=1
    // and zeros up to bits[7].
    Bits64 bits{};
    for (size_t k = 0; k < 64; ++k) bits[k] = (bytes[k / 8] >> (k % 8)) & 1;
    return bits;
}

CipherBlock BitsToBytes(const Bits64& bits) {
    // Bytes start at zero, so OR-ing each bit into place rebuilds them; this undoes BytesToBits.
    CipherBlock bytes{};
    for (size_t k = 0; k < 64; ++k) bytes[k / 8] |= static_cast<uint8_t>(bits[k] << (k % 8));
    return bytes;
}

// Output position i takes input position table[i]-1, since table entries count from 1. The output
// has as many bits as the table has entries, e.g. 48 from 32 for the expansion.
template <size_t N, size_t M>
std::array<uint8_t, N> Permute(const std::array<uint8_t, M>& in, const uint8_t (&table)[N]) {
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = in[table[i] - 1];
    return out;
}

Bits32 RoundFunction(const Bits32& right, const RoundKey& key) {
    // The 32 right bits are widened to 48 and mixed with the round key before substitution.
    std::array<uint8_t, 48> mixed = Permute(right, kExpansion);
    for (size_t i = 0; i < 48; ++i) mixed[i] ^= key[i];
    Bits32 substituted{};
    for (size_t box = 0; box < 8; ++box) {
        const uint8_t* b = &mixed[box * 6];
        // Each 6-bit group picks a row from its first and last bits and a column from the middle
        // four. Bits 1,0,1,1,0,1 give row 3 and column 6, so entry 54 of the box, which is written
        // out most significant bit first.
        const int row = 2 * b[0] + b[5];
        const int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
        const uint8_t value = kSBoxes[box][row * 16 + column];
        for (size_t bit = 0; bit < 4; ++bit) substituted[box * 4 + bit] = (value >> (3 - bit)) & 1;
    }
    return Permute(substituted, kRoundPermutation);
}

// Sixteen rounds with the keys in the given order, no exchange after the last one.
CipherBlock RunRounds(const CipherBlock& block, const RoundKeys& keys, bool forward) {
    // The same routine deciphers: with the key order reversed and no exchange after the last
    // round, the rounds undo themselves.
    const Bits64 permuted = Permute(BytesToBits(block.data()), kInitialPermutation);
    Bits32 left{}, right{};
    std::copy_n(permuted.begin(), 32, left.begin());
    std::copy_n(permuted.begin() + 32, 32, right.begin());
    for (int step = 0; step < 16; ++step) {
        // Forward takes keys 0 to 15; backward takes 15 down to 0.
        const RoundKey& key = keys[forward ? step : 15 - step];
        const Bits32 f = RoundFunction(right, key);
        for (size_t i = 0; i < 32; ++i) left[i] ^= f[i];
        // The halves stay unexchanged after the sixteenth round, and the left half is joined
        // first.
        if (step != 15) std::swap(left, right);
    }
    Bits64 joined{};
    std::copy(left.begin(), left.end(), joined.begin());
    std::copy(right.begin(), right.end(), joined.begin() + 32);
    return BitsToBytes(Permute(joined, kFinalPermutation));
}

// Key text beyond eight bytes is ignored, and shorter text is filled with zero bytes.
RoundKeys KeysFromText(std::string_view key) {
    uint8_t bytes[8] = {};
    std::copy_n(key.begin(), std::min<size_t>(key.size(), 8), bytes);
    return MakeSubKeys(bytes);
}

}  // namespace

// The permuted key is cut into two 28-bit halves that are rotated left before each round.
// Rotations accumulate, so round 3 sees each half turned by 1+1+2=4 places.
RoundKeys MakeSubKeys(const uint8_t key[8]) {
    const std::array<uint8_t, 56> selected = Permute(BytesToBits(key), kKeyPermutation1);
    std::array<uint8_t, 28> c{}, d{};
    std::copy_n(selected.begin(), 28, c.begin());
    std::copy_n(selected.begin() + 28, 28, d.begin());
    RoundKeys keys{};
    for (size_t round = 0; round < 16; ++round) {
        std::rotate(c.begin(), c.begin() + kRotations[round], c.end());
        std::rotate(d.begin(), d.begin() + kRotations[round], d.end());
        std::array<uint8_t, 56> cd{};
        std::copy(c.begin(), c.end(), cd.begin());
        std::copy(d.begin(), d.end(), cd.begin() + 28);
        keys[round] = Permute(cd, kKeyPermutation2);
    }
    return keys;
}

CipherBlock DecipherBlock(const CipherBlock& block, const RoundKeys& keys) {
    return RunRounds(block, keys, false);
}

CipherBlock EncipherBlock(const CipherBlock& block, const RoundKeys& keys) {
    return RunRounds(block, keys, true);
}

std::string PadChannelText(std::string_view text) {
    // Text whose length is already a multiple of eight is returned as is. Otherwise zeros and a
    // final count byte fill the last block: 13 bytes need 3 more, two zeros and the byte 3, for 16
    // in all.
    std::string padded(text);
    const size_t rest = text.size() % 8;
    if (rest == 0) return padded;
    const size_t added = 8 - rest;
    padded.append(added - 1, '\0');
    padded.push_back(static_cast<char>(added));
    return padded;
}

// Reads the count byte n of the last deciphered block and keeps 8-n bytes only if n is 1 to 7 and
// every padding byte before it is zero; e.g. an ending of 0,0,3 keeps 5 bytes. Any other ending, a
// count byte above 127 included, keeps the whole block.
size_t KeptBytesOfLastBlock(const CipherBlock& plain) {
    const int n = static_cast<int8_t>(plain[7]);
    if (n < 1 || n > 7) return 8;
    for (int i = 8 - n; i <= 6; ++i) {
        if (plain[i] != 0) return 8;
    }
    return static_cast<size_t>(8 - n);
}

std::string EncipherChannelText(std::string_view plain, std::string_view key) {
    // Blocks are enciphered one by one with no chaining, so the output is exactly as long as the
    // padded text.
    const RoundKeys keys = KeysFromText(key);
    const std::string padded = PadChannelText(plain);
    std::string out;
    out.reserve(padded.size());
    for (size_t at = 0; at < padded.size(); at += 8) {
        CipherBlock block{};
        std::copy_n(padded.begin() + static_cast<std::ptrdiff_t>(at), 8, block.begin());
        const CipherBlock c = EncipherBlock(block, keys);
        out.append(reinterpret_cast<const char*>(c.data()), c.size());
    }
    return out;
}

std::string DecipherChannelBytes(std::string_view cipher, std::string_view key) {
    const RoundKeys keys = KeysFromText(key);
    // Trailing bytes past the last full block are ignored, and an empty input gives an empty
    // string.
    const size_t blocks = cipher.size() / 8;
    std::string out;
    out.reserve(blocks * 8);
    for (size_t i = 0; i < blocks; ++i) {
        CipherBlock block{};
        std::copy_n(cipher.begin() + static_cast<std::ptrdiff_t>(i * 8), 8, block.begin());
        const CipherBlock p = DecipherBlock(block, keys);
        // Only the last block is checked for padding.
        const size_t kept = (i + 1 == blocks) ? KeptBytesOfLastBlock(p) : 8;
        out.append(reinterpret_cast<const char*>(p.data()), kept);
    }
    return out;
}
