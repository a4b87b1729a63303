#pragma once
// The registry export format as the POSIX registry keeps it: parsing a hive file into keys
// and values, editing them, and writing the file back. Every line is kept as it was read
// (lines before the first key, comments, blank lines, other value types, line breaks,
// the file's encoding), so the bytes written back differ from those read only where a
// value or key was set, added or deleted.
#include <string>
#include <string_view>
#include <vector>

#include "platform/detail/RegText.h"

namespace platform::detail {

enum class RegLookup { Found, Missing, NotAString };

struct RegEntry {
    bool isValue = false;  // "name"=data or @=data; any other line is only kept
    std::wstring name;     // value name; empty for the default value "@"
    std::wstring lead;     // the text before the data, as read ("name"= or @=)
    std::wstring data;     // the text after '=', continuation lines included
    std::wstring text;     // the whole entry as written, line breaks included
};

struct RegKeyData {
    std::wstring path;       // below the root, as first written ("Software\Orvane\RurerAZ")
    bool foreign = false;    // a section of another root: written back, never found
    std::wstring header;     // the "[...]" line, line break included
    std::wstring lineBreak;  // for lines the key gains
    std::vector<RegEntry> entries;

    void SetString(const std::wstring& name, const std::wstring& value);
    // A string or an expandable string (not yet expanded; *expandable, when asked for,
    // says which).
    RegLookup GetString(const std::wstring& name, std::wstring* value, bool* expandable = nullptr) const;
    bool DeleteValue(const std::wstring& name);
};

class RegHive {
public:
    // Without leading, trailing or doubled backslashes.
    static std::wstring NormalizeKey(const std::wstring& subKey);

    // A hive file's bytes (see RegText.h for the encodings); empty bytes are an empty hive.
    void Load(std::string_view bytes, const wchar_t* rootName);
    // The file's bytes in the encoding it was read in (UTF-8 for a new one).
    std::string Save() const;

    RegKeyData* FindKey(const std::wstring& path);
    const RegKeyData* FindKey(const std::wstring& path) const;
    void CreateKey(const std::wstring& path);  // with every missing parent
    bool DeleteTree(const std::wstring& path);  // false when the key is missing
    const std::vector<RegKeyData>& Keys() const { return keys_; }  // in file order

private:
    void Parse(const std::wstring& text);
    void AppendKey(const std::wstring& path);

    std::wstring rootName_;
    RegEncoding encoding_ = RegEncoding::Utf8;
    std::string oddByte_;
    std::wstring lineBreak_ = L"\r\n";
    std::wstring preamble_;  // everything before the first key, as read
    std::vector<RegKeyData> keys_;
};

// Names of keys and values match regardless of letter case.
bool RegNamesEqual(const std::wstring& a, const std::wstring& b);

}  // namespace platform::detail
