#pragma once
// Names for table cases made from their text: the case's index, then the text with every
// character gtest does not allow in a name turned into '_'.
#include <string>
#include <string_view>

namespace testing_support {

inline std::string CaseName(size_t index, std::wstring_view text) {
    std::string out = std::to_string(index) + "_";
    for (wchar_t c : text) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        out += plain ? static_cast<char>(c) : '_';
    }
    return out;
}

inline std::string CaseName(size_t index, std::string_view text) {
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return CaseName(index, std::wstring_view(wide));
}

}  // namespace testing_support
