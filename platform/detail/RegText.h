#pragma once
// The encodings a hive file comes in: UTF-8 as this store makes it (a byte-order mark is
// kept when there is one), and UTF-16 with a byte-order mark as the registry editor
// exports it. Decoding bytes and encoding the text again in the same form gives back the
// same bytes, whatever they were, so a hive is written back in the form it was read.
#include <string>
#include <string_view>

namespace platform::detail {

enum class RegEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct RegText {
    std::wstring text;
    RegEncoding encoding = RegEncoding::Utf8;
    std::string oddByte;  // the last byte of a UTF-16 file of odd length, kept as it was
};

RegText DecodeRegText(std::string_view bytes);
std::string EncodeRegText(std::wstring_view text, RegEncoding encoding, std::string_view oddByte);

}  // namespace platform::detail
