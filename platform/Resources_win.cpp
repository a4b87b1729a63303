/*
 * Finds resources by type text and number, letting entries registered at run time override the
 * executable's own resource section. Every public call takes the table's mutex. A lookup checks
 * registrations first, then keys marked removed, and only then loads from the module, caching each
 * loaded resource so its handle stays valid for the process. Types are compared upper-cased, so
 * icon and ICON name the same resource.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/detail/Win32.h"

namespace platform {
namespace {

struct Key {
    std::wstring type;  // upper case: resource type names compare without regard to case
    int id;
    bool operator==(const Key& other) const { return id == other.id && type == other.type; }
};

// The module's own resources come from its resource section. Entries registered at run
// time stand in for them (tests use this), and a removed one counts as missing.
struct Table {
    std::mutex lock;
    std::vector<std::pair<Key, const ResourceEntry*>> registered;
    // Keys unregistered at run time. They hide the module's resource too, until the key is
    // registered again.
    std::vector<Key> removed;
    std::deque<std::pair<Key, ResourceEntry>> loaded;  // stable addresses, kept for the process
};

Table& TheTable() {
    static Table* table = new Table;  // never destroyed: handles live as long as the process
    return *table;
}

Key MakeKey(const std::wstring& type, int id) {
    Key key{type, id};
    std::transform(key.type.begin(), key.type.end(), key.type.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return key;
}

template <typename List>
auto FindKey(List& list, const Key& key) {
    return std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.first == key; });
}

// "ICON" names the icon group, the form a resource script's ICON statement makes.
const wchar_t* SystemType(const Key& key) { return key.type == L"ICON" ? RT_GROUP_ICON : key.type.c_str(); }

const ResourceEntry* LoadFromModule(Table& table, const Key& key) {
    auto cached = FindKey(table.loaded, key);
    if (cached != table.loaded.end()) return &cached->second;
    // A null module means the executable itself, and the number is passed as an integer resource
    // name.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(key.id), SystemType(key));
    if (found == nullptr) return nullptr;
    HGLOBAL global = LoadResource(nullptr, found);
    const void* bytes = global != nullptr ? LockResource(global) : nullptr;
    if (bytes == nullptr) return nullptr;
    // The bytes stay in the loaded module. A deque never moves existing elements on push_back, so
    // the returned pointer and the type text it points into stay valid.
    table.loaded.push_back({key, ResourceEntry{nullptr, key.id, static_cast<const unsigned char*>(bytes),
                                               SizeofResource(nullptr, found)}});
    ResourceEntry& entry = table.loaded.back().second;
    // Set only after the push, so type points at the key string inside the deque element and not
    // at a temporary.
    entry.type = table.loaded.back().first.type.c_str();
    return &entry;
}

}  // namespace

bool RegisterModuleResources(const ResourceEntry* entries, size_t count) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (size_t i = 0; i < count; ++i) {
        const Key key = MakeKey(entries[i].type ? entries[i].type : L"", entries[i].id);
        // Registering a key clears any earlier removal of it, and an existing registration is
        // replaced in place. A null type counts as empty.
        table.removed.erase(std::remove(table.removed.begin(), table.removed.end(), key), table.removed.end());
        auto it = FindKey(table.registered, key);
        if (it != table.registered.end()) {
            it->second = &entries[i];
        } else {
            table.registered.push_back({key, &entries[i]});
        }
    }
    return true;
}

void UnregisterModuleResource(const std::wstring& type, int id) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Key key = MakeKey(type, id);
    auto it = FindKey(table.registered, key);
    if (it != table.registered.end()) table.registered.erase(it);
    // Recorded once however often it is unregistered. A cached module load stays in loaded but is
    // no longer reached, because FindModuleResource checks removed first.
    if (std::find(table.removed.begin(), table.removed.end(), key) == table.removed.end()) {
        table.removed.push_back(key);
    }
}

ResourceHandle FindModuleResource(const std::wstring& type, int id) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Key key = MakeKey(type, id);
    auto it = FindKey(table.registered, key);
    if (it != table.registered.end()) return it->second;
    if (std::find(table.removed.begin(), table.removed.end(), key) != table.removed.end()) return nullptr;
    return LoadFromModule(table, key);
}

uint32_t SizeofModuleResource(ResourceHandle res) {
    if (res == nullptr) return 0;
    // A size that does not fit in 32 bits is reported as 0.
    return res->size > UINT32_MAX ? 0 : static_cast<uint32_t>(res->size);
}

const void* LoadModuleResource(ResourceHandle res) { return res ? res->data : nullptr; }

const void* LockModuleResource(const void* loaded) { return loaded; }

}  // namespace platform
