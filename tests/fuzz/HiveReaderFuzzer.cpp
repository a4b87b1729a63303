// The POSIX registry's hive reader. Any bytes read are written back unchanged; a value set
// in the vendor key reads back after the file is read again, and every other key keeps
// every value it had.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzRoot.h"
#include "platform/detail/RegFile.h"
#include "platform/detail/Utf8.h"

namespace {

using platform::detail::RegHive;
using platform::detail::RegKeyData;
using platform::detail::RegLookup;
using platform::detail::ToUtf8;

constexpr wchar_t kRoot[] = L"HKEY_CURRENT_USER";
constexpr wchar_t kVendorKey[] = L"Software\\Orvane\\RurerAZ";

struct Reading {
    std::wstring where;  // key path and value name, for the report
    RegLookup lookup;
    std::wstring value;
};

// What each value of the original hive reads as in `hive`, found by key path and name;
// the vendor key's "installDir" is left out, as the target sets it.
std::vector<Reading> ReadAll(const RegHive& hive, const RegHive& original) {
    using platform::detail::RegNamesEqual;
    std::vector<Reading> out;
    for (const RegKeyData& section : original.Keys()) {
        if (section.foreign) continue;
        const RegKeyData* key = hive.FindKey(section.path);
        for (const auto& entry : section.entries) {
            if (!entry.isValue) continue;
            if (RegNamesEqual(section.path, kVendorKey) && RegNamesEqual(entry.name, L"installDir")) continue;
            Reading r{section.path + L" : " + entry.name, RegLookup::Missing, L""};
            if (key != nullptr) r.lookup = key->GetString(entry.name, &r.value);
            out.push_back(r);
        }
    }
    return out;
}

bool SameReadings(const std::vector<Reading>& a, const std::vector<Reading>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].lookup != b[i].lookup || a[i].value != b[i].value) {
            std::fprintf(stderr, "value %s reads [%s] instead of [%s]\n", ToUtf8(a[i].where).c_str(),
                         ToUtf8(b[i].value).c_str(), ToUtf8(a[i].value).c_str());
            return false;
        }
    }
    return a.size() == b.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RegHive hive;
    hive.Load(bytes, kRoot);
    if (hive.Save() != bytes) fuzzing::Fail("a hive is written back as it was read");

    RegHive original;
    original.Load(bytes, kRoot);
    const std::vector<Reading> before = ReadAll(hive, original);

    const std::wstring value = L"C:\\Program Files\\云\\\r\n\"";
    hive.CreateKey(kVendorKey);
    hive.FindKey(kVendorKey)->SetString(L"installDir", value);
    hive.CreateKey(L"Software\\Orvane\\Other");
    const std::string saved = hive.Save();

    RegHive again;
    again.Load(saved, kRoot);
    std::wstring read;
    const RegKeyData* vendor = again.FindKey(kVendorKey);
    if (vendor == nullptr || vendor->GetString(L"installDir", &read) != RegLookup::Found || read != value) {
        fuzzing::Fail("a value set reads back");
    }
    if (again.FindKey(L"Software\\Orvane\\Other") == nullptr) fuzzing::Fail("a key made is found");
    if (!SameReadings(before, ReadAll(again, original))) fuzzing::Fail("other values read as before");
    if (again.Save() != saved) fuzzing::Fail("a hive the store wrote is written back as it was read");
    return 0;
}
