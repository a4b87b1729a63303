/*
 * Decides whether one path component is a name Windows refuses, and puts the answer in words.
 * CheckWindowsName tests in a fixed order: empty, then each character, then the last character,
 * then the device names. It returns the first fault found, so a name with several faults reports
 * only that one. IsDeviceName compares the part before the first dot, with trailing blanks cut,
 * against the reserved names regardless of ASCII case.
 */
#include "support/FileNameRules.h"

namespace {

// Only a to z are raised; other letters stay as they are, which is enough to compare against the
// ASCII device names.
wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool EqualsAscii(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) return false;
    }
    return true;
}

// The device names bind with any extension ("nul.txt") and with blanks before it.
bool IsDeviceName(std::wstring_view component) {
    // Without a dot, find gives npos and substr keeps the whole component. For "nul .txt" the stem
    // is "nul " and becomes "nul" after the trim below.
    std::wstring_view stem = component.substr(0, component.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    for (std::wstring_view name : {L"CON", L"PRN", L"AUX", L"NUL"}) {
        if (EqualsAscii(stem, name)) return true;
    }
    if (stem.size() != 4) return false;
    const std::wstring_view prefix = stem.substr(0, 3);
    if (!EqualsAscii(prefix, L"COM") && !EqualsAscii(prefix, L"LPT")) return false;
    // COM0 and LPT0 are not reserved; only 1 to 9 and the three superscripts count here.
    const wchar_t digit = stem[3];
    // Superscript one, two and three count as digits here too.
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

NameFault CheckWindowsName(std::wstring_view component) {
    if (component.empty()) return NameFault::Empty;
    // These come before the trailing-dot test, which would otherwise report them.
    if (component == L"." || component == L"..") return NameFault::None;
    for (wchar_t c : component) {
        // U+0000 is not counted here; the next test reports it as a reserved character.
        if (c > 0 && c < 0x20) return NameFault::ControlCharacter;
        if (c == 0 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) {
            return NameFault::ReservedCharacter;
        }
    }
    // "CON." reports a trailing dot rather than a device name, because this test comes first.
    if (component.back() == L'.' || component.back() == L' ') return NameFault::TrailingDotOrSpace;
    if (IsDeviceName(component)) return NameFault::DeviceName;
    return NameFault::None;
}

const char* NameFaultText(NameFault fault) {
    switch (fault) {
        case NameFault::None: return "";
        case NameFault::Empty: return "an empty name";
        case NameFault::ReservedCharacter: return "a character Windows does not allow in names (<>:\"|?*)";
        case NameFault::ControlCharacter: return "a control character";
        case NameFault::DeviceName: return "a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
        case NameFault::TrailingDotOrSpace: return "a name ending in a dot or a space";
    }
    // Reached only for a value outside the enumerators.
    return "";
}
