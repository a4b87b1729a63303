#include "platform/detail/RegFile.h"

#include "platform/CharCase.h"
#include "platform/detail/RegValue.h"

namespace platform::detail {
namespace {

constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00";

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The lines of a text, each with its line break; the last may have none.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        end = end == std::wstring::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// A line without its line break.
std::wstring Body(const std::wstring& line) {
    size_t end = line.size();
    if (end > 0 && line[end - 1] == L'\n') --end;
    if (end > 0 && line[end - 1] == L'\r') --end;
    return line.substr(0, end);
}

std::wstring LineBreakOf(const std::wstring& line) { return line.substr(Body(line).size()); }

bool EndsLine(const std::wstring& text) { return !text.empty() && text.back() == L'\n'; }

// Whether the last line of a text that ends in a line break holds nothing but blanks.
bool EndsWithBlankLine(const std::wstring& text) {
    const size_t lineBreak = text.find_last_of(L'\n');
    if (lineBreak == std::wstring::npos) return false;
    const size_t previous = lineBreak == 0 ? std::wstring::npos : text.find_last_of(L'\n', lineBreak - 1);
    const size_t start = previous == std::wstring::npos ? 0 : previous + 1;
    for (size_t i = start; i < lineBreak; ++i) {
        if (!IsBlank(text[i]) && text[i] != L'\r') return false;
    }
    return true;
}

bool IsKeyHeader(const std::wstring& body) {
    return body.size() > 1 && body.front() == L'[' && body.back() == L']';
}

// The lines that continue binary data: hex bytes and commas, perhaps a backslash at the
// end. Anything else (a key, a value, a comment, a blank line) starts a line of its own.
bool IsContinuation(const std::wstring& body) {
    size_t i = 0;
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i == body.size()) return false;
    for (; i < body.size(); ++i) {
        const wchar_t c = body[i];
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        const bool lastBackslash = c == L'\\' && i + 1 == body.size();
        if (!hex && c != L',' && !IsBlank(c) && !lastBackslash) return false;
    }
    return true;
}

// "name"=data or @=data; false for anything else.
bool ParseValueLine(const std::wstring& body, RegEntry* entry) {
    size_t pos = 0;
    if (StartsWith(body, L"@=")) {
        entry->name.clear();
        pos = 1;
    } else if (StartsWith(body, L"\"")) {
        if (!UnquoteRegText(body, &pos, &entry->name) || pos >= body.size() || body[pos] != L'=') {
            return false;
        }
    } else {
        return false;
    }
    entry->isValue = true;
    entry->lead = body.substr(0, pos + 1);
    return true;
}

// Ends the last line of `text` with a line break when it has none; true when it added one.
// A last line cut after its CR gets the LF, so the line reads as before.
bool EndLine(std::wstring* text, const std::wstring& lineBreak) {
    if (text->empty() || EndsLine(*text)) return false;
    *text += text->back() == L'\r' ? std::wstring(L"\n") : lineBreak;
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
    const std::wstring data = EncodeRegString(value);
    for (RegEntry& entry : entries) {
        if (entry.isValue && RegNamesEqual(entry.name, name)) {
            entry.data = data;
            entry.text = entry.lead + data + LineBreakOf(entry.text);
            return;
        }
    }
    // After the key's last line that is not blank, so blank lines between keys stay.
    size_t at = entries.size();
    while (at > 0 && !entries[at - 1].isValue && EndsWithBlankLine(entries[at - 1].text)) --at;
    std::wstring& before = at == 0 ? header : entries[at - 1].text;
    RegEntry entry{true, name, name.empty() ? L"@=" : QuoteRegText(name) + L"=", data, L""};
    entry.text = entry.lead + data;
    // The file's last line keeps having no line break when it had none.
    if (!EndLine(&before, lineBreak)) entry.text += lineBreak;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

RegLookup RegKeyData::GetString(const std::wstring& name, std::wstring* value, bool* expandable) const {
    for (const RegEntry& entry : entries) {
        if (!entry.isValue || !RegNamesEqual(entry.name, name)) continue;
        std::wstring text;
        const bool expanding = DecodeRegExpandString(entry.data, &text);
        if (!expanding && !DecodeRegString(entry.data, &text)) return RegLookup::NotAString;
        if (expandable) *expandable = expanding;
        *value = std::move(text);
        return RegLookup::Found;
    }
    return RegLookup::Missing;
}

bool RegKeyData::DeleteValue(const std::wstring& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->isValue && RegNamesEqual(it->name, name)) {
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

void RegHive::Load(std::string_view bytes, const wchar_t* rootName) {
    RegText decoded = DecodeRegText(bytes);
    rootName_ = rootName;
    encoding_ = decoded.encoding;
    oddByte_ = std::move(decoded.oddByte);
    Parse(decoded.text);
}

std::string RegHive::Save() const {
    std::wstring text = preamble_;
    for (const RegKeyData& key : keys_) {
        text += key.header;
        for (const RegEntry& entry : key.entries) text += entry.text;
    }
    return EncodeRegText(text, encoding_, oddByte_);
}

void RegHive::Parse(const std::wstring& text) {
    keys_.clear();
    preamble_.clear();
    // Lines the store adds break as the file's first line does.
    const size_t firstBreak = text.find(L'\n');
    lineBreak_ = firstBreak != std::wstring::npos && (firstBreak == 0 || text[firstBreak - 1] != L'\r')
                     ? L"\n" : L"\r\n";
    const std::wstring rootPrefix = rootName_ + L"\\";
    const std::vector<std::wstring> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring body = Body(lines[i]);
        if (IsKeyHeader(body)) {
            RegKeyData key;
            const std::wstring inner = body.substr(1, body.size() - 2);
            key.foreign = !RegNamesEqual(inner.substr(0, rootPrefix.size()), rootPrefix);
            key.path = key.foreign ? inner : NormalizeKey(inner.substr(rootPrefix.size()));
            key.header = lines[i];
            key.lineBreak = lineBreak_;
            keys_.push_back(std::move(key));
            continue;
        }
        if (keys_.empty()) {
            preamble_ += lines[i];
            continue;
        }
        RegEntry entry;
        entry.text = lines[i];
        if (ParseValueLine(body, &entry)) {
            // Binary and other data may continue over lines ending in a backslash.
            if (!StartsWith(body.substr(entry.lead.size()), L"\"")) {
                while (!Body(entry.text).empty() && Body(entry.text).back() == L'\\' && i + 1 < lines.size() &&
                       IsContinuation(Body(lines[i + 1]))) {
                    entry.text += lines[++i];
                }
            }
            entry.data = Body(entry.text.substr(entry.lead.size()));
        }
        keys_.back().entries.push_back(std::move(entry));
    }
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

// A new key follows the last one after a blank line; a new file starts with the header.
void RegHive::AppendKey(const std::wstring& path) {
    if (keys_.empty() && preamble_.empty()) preamble_ = kHeader + lineBreak_;
    if (keys_.empty()) {
        EndLine(&preamble_, lineBreak_);
        if (!EndsWithBlankLine(preamble_)) preamble_ += lineBreak_;
    } else {
        RegKeyData& last = keys_.back();
        std::wstring& lastLine = last.entries.empty() ? last.header : last.entries.back().text;
        EndLine(&lastLine, lineBreak_);
        if (!EndsWithBlankLine(lastLine)) last.entries.push_back(RegEntry{false, L"", L"", L"", lineBreak_});
    }
    keys_.push_back(RegKeyData{path, false, L"[" + rootName_ + L"\\" + path + L"]" + lineBreak_, lineBreak_, {}});
}

void RegHive::CreateKey(const std::wstring& path) {
    for (size_t pos = path.find(L'\\'); ; pos = path.find(L'\\', pos + 1)) {
        const std::wstring prefix = path.substr(0, pos);
        if (FindKey(prefix) == nullptr) AppendKey(prefix);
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
