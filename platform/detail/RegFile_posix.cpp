#include "platform/detail/RegFile.h"

#include <cwchar>

#include "platform/CharCase.h"

namespace platform::detail {
namespace {

constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00";
constexpr wchar_t kHexString[] = L"hex(1):";

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::wstring Quote(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool Unquote(const std::wstring& text, size_t* pos, std::wstring* out) {
    size_t i = *pos + 1;
    out->clear();
    while (i < text.size() && text[i] != L'"') {
        if (text[i] == L'\\' && i + 1 < text.size()) ++i;
        *out += text[i++];
    }
    if (i >= text.size()) return false;
    *pos = i + 1;
    return true;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// hex(1): UTF-16LE bytes, as written for texts with line breaks or other control
// characters; a terminating zero, when present, is not part of the text.
bool DecodeHexString(const std::wstring& data, std::wstring* out) {
    std::wstring bytes;
    int pending = -1;
    for (size_t i = sizeof(kHexString) / sizeof(wchar_t) - 1; i < data.size(); ++i) {
        const int d = HexDigit(data[i]);
        if (d < 0) continue;  // commas, continuation backslashes, line breaks
        if (pending < 0) {
            pending = d;
        } else {
            bytes += static_cast<wchar_t>(pending * 16 + d);
            pending = -1;
        }
    }
    if (bytes.size() % 2 != 0) return false;
    std::wstring units;
    for (size_t i = 0; i < bytes.size(); i += 2) units += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    if (!units.empty() && units.back() == 0) units.pop_back();
    out->clear();
    for (size_t i = 0; i < units.size(); ++i) {
        const wchar_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
            const wchar_t low = units[i + 1];
            *out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            *out += u;
        }
    }
    return true;
}

std::wstring EncodeHexString(const std::wstring& text) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out = kHexString;
    auto addUnit = [&](unsigned unit) {
        for (unsigned byte : {unit & 0xFF, unit >> 8}) {
            if (out.size() > sizeof(kHexString) / sizeof(wchar_t) - 1) out += L',';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    };
    for (wchar_t c : text) {
        const auto cp = static_cast<unsigned>(c);
        if (cp > 0xFFFF) {
            addUnit(0xD800 + ((cp - 0x10000) >> 10));
            addUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            addUnit(cp);
        }
    }
    return out;
}

bool NeedsHex(const std::wstring& text) {
    for (wchar_t c : text) {
        if (static_cast<unsigned>(c) < 0x20) return true;
    }
    return false;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// "name"=data or @=data; false for anything else.
bool ParseValueLine(const std::wstring& line, RegEntry* entry) {
    size_t pos = 0;
    if (StartsWith(line, L"@=")) {
        entry->name.clear();
        pos = 1;
    } else if (StartsWith(line, L"\"")) {
        if (!Unquote(line, &pos, &entry->name) || pos >= line.size() || line[pos] != L'=') {
            return false;
        }
    } else {
        return false;
    }
    entry->data = line.substr(pos + 1);
    return true;
}

}  // namespace

bool RegNamesEqual(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && UpperCaseChar(a[i]) != UpperCaseChar(b[i])) return false;
    }
    return true;
}

void RegKeyData::SetString(const std::wstring& name, const std::wstring& value) {
    const std::wstring data = NeedsHex(value) ? EncodeHexString(value) : Quote(value);
    for (RegEntry& entry : entries) {
        if (!entry.raw && RegNamesEqual(entry.name, name)) {
            entry.data = data;
            return;
        }
    }
    entries.push_back(RegEntry{false, name, data});
}

RegLookup RegKeyData::GetString(const std::wstring& name, std::wstring* value) const {
    for (const RegEntry& entry : entries) {
        if (entry.raw || !RegNamesEqual(entry.name, name)) continue;
        size_t pos = 0;
        if (StartsWith(entry.data, L"\"") && Unquote(entry.data, &pos, value)) {
            return RegLookup::Found;
        }
        if (StartsWith(entry.data, kHexString) && DecodeHexString(entry.data, value)) {
            return RegLookup::Found;
        }
        return RegLookup::NotAString;
    }
    return RegLookup::Missing;
}

bool RegKeyData::DeleteValue(const std::wstring& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it->raw && RegNamesEqual(it->name, name)) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

std::wstring RegHive::NormalizeKey(const std::wstring& subKey) {
    std::wstring out;
    for (wchar_t c : subKey) {
        if (c == L'\\' && (out.empty() || out.back() == L'\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == L'\\') out.pop_back();
    return out;
}

void RegHive::Parse(const std::wstring& text, const wchar_t* rootName) {
    keys_.clear();
    const std::wstring rootPrefix = std::wstring(rootName) + L"\\";
    const std::vector<std::wstring> lines = SplitLines(text);
    bool inKey = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        if (StartsWith(line, L"[") && line.size() > 1 && line.back() == L']') {
            RegKeyData key;
            const std::wstring inner = line.substr(1, line.size() - 2);
            key.foreign = !RegNamesEqual(inner.substr(0, rootPrefix.size()), rootPrefix);
            key.path = key.foreign ? inner : NormalizeKey(inner.substr(rootPrefix.size()));
            keys_.push_back(key);
            inKey = true;
            continue;
        }
        if (!inKey || line.empty()) continue;  // the header line and blank lines
        RegEntry entry;
        if (!ParseValueLine(line, &entry)) {
            entry = RegEntry{true, L"", line};
        } else if (!StartsWith(entry.data, L"\"")) {
            // Binary and other data may continue over lines ending in a backslash.
            while (!entry.data.empty() && entry.data.back() == L'\\' && i + 1 < lines.size()) {
                entry.data += L"\r\n" + lines[++i];
            }
        }
        keys_.back().entries.push_back(entry);
    }
}

std::wstring RegHive::Serialize(const wchar_t* rootName) const {
    std::wstring out = std::wstring(kHeader) + L"\r\n";
    for (const RegKeyData& key : keys_) {
        out += L"\r\n[" + (key.foreign ? key.path : std::wstring(rootName) + L"\\" + key.path) +
               L"]\r\n";
        for (const RegEntry& entry : key.entries) {
            if (entry.raw) {
                out += entry.data;
            } else {
                out += (entry.name.empty() ? std::wstring(L"@") : Quote(entry.name)) + L"=" +
                       entry.data;
            }
            out += L"\r\n";
        }
    }
    return out;
}

RegKeyData* RegHive::FindKey(const std::wstring& path) {
    for (RegKeyData& key : keys_) {
        if (!key.foreign && RegNamesEqual(key.path, path)) return &key;
    }
    return nullptr;
}

const RegKeyData* RegHive::FindKey(const std::wstring& path) const {
    return const_cast<RegHive*>(this)->FindKey(path);
}

void RegHive::CreateKey(const std::wstring& path) {
    for (size_t pos = path.find(L'\\'); ; pos = path.find(L'\\', pos + 1)) {
        const std::wstring prefix = path.substr(0, pos);
        if (FindKey(prefix) == nullptr) keys_.push_back(RegKeyData{prefix, false, {}});
        if (pos == std::wstring::npos) return;
    }
}

bool RegHive::DeleteTree(const std::wstring& path) {
    if (FindKey(path) == nullptr) return false;
    const std::wstring below = path + L"\\";
    std::vector<RegKeyData> kept;
    for (RegKeyData& key : keys_) {
        const bool inTree = !key.foreign && (RegNamesEqual(key.path, path) ||
                                             RegNamesEqual(key.path.substr(0, below.size()), below));
        if (!inTree) kept.push_back(std::move(key));
    }
    keys_ = std::move(kept);
    return true;
}

}  // namespace platform::detail
