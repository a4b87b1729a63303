#pragma once
// The registry export format as the POSIX registry keeps it: parsing a hive file into keys
// and values, editing them, and writing the text back. Lines it does not understand are
// kept as they were, so a hand-edited file loses nothing when a value is changed.
#include <string>
#include <vector>

namespace platform::detail {

enum class RegLookup { Found, Missing, NotAString };

struct RegEntry {
    bool raw = false;     // a line kept verbatim (comment, unknown syntax)
    std::wstring name;    // value name; empty for the default value "@"
    std::wstring data;    // the text after '=' as stored, or the whole raw line
};

struct RegKeyData {
    std::wstring path;    // below the root, as first written ("Software\Orvane\RurerAZ")
    bool foreign = false; // a section of another root: written back, never found
    std::vector<RegEntry> entries;

    void SetString(const std::wstring& name, const std::wstring& value);
    RegLookup GetString(const std::wstring& name, std::wstring* value) const;
    bool DeleteValue(const std::wstring& name);
};

class RegHive {
public:
    // Without leading, trailing or doubled backslashes.
    static std::wstring NormalizeKey(const std::wstring& subKey);

    void Parse(const std::wstring& text, const wchar_t* rootName);
    std::wstring Serialize(const wchar_t* rootName) const;

    RegKeyData* FindKey(const std::wstring& path);
    const RegKeyData* FindKey(const std::wstring& path) const;
    void CreateKey(const std::wstring& path);  // with every missing parent
    bool DeleteTree(const std::wstring& path);  // false when the key is missing

private:
    std::vector<RegKeyData> keys_;
};

// Names of keys and values match regardless of letter case.
bool RegNamesEqual(const std::wstring& a, const std::wstring& b);

}  // namespace platform::detail
