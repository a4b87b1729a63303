#pragma once
// The channel cipher: DES with the bits of every byte taken least significant first and
// one changed entry in the round-key selection table. Every stored channel file depends
// on both differences, so neither may be "fixed".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using CipherBlock = std::array<uint8_t, 8>;
using RoundKey = std::array<uint8_t, 48>;  // one bit (0 or 1) per element
using RoundKeys = std::array<RoundKey, 16>;  // round 1 first

// 16 round keys from the first 8 key bytes. The top bit of every key byte plays no part.
RoundKeys MakeSubKeys(const uint8_t key[8]);
CipherBlock DecipherBlock(const CipherBlock& block, const RoundKeys& keys);
// The forward direction, used only to make channel files.
CipherBlock EncipherBlock(const CipherBlock& block, const RoundKeys& keys);

// A text whose length is not a multiple of 8 gets zero bytes and then one byte holding
// the number of bytes added (1 to 7).
std::string PadChannelText(std::string_view text);
// How many bytes of the last plain block are kept: 8 - n when the block ends in n
// (1 to 7) preceded by n - 1 zero bytes, else 8.
size_t KeptBytesOfLastBlock(const CipherBlock& plain);

// Whole texts under a key of at least 8 bytes. Enciphering pads first; deciphering takes
// the whole blocks only (a trailing partial block is dropped) and strips the padding.
std::string EncipherChannelText(std::string_view plain, std::string_view key);
std::string DecipherChannelBytes(std::string_view cipher, std::string_view key);
