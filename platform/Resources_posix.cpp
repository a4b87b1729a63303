#include "platform/Resources.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Table {
    std::mutex lock;
    std::vector<const ResourceEntry*> entries;
};

// Built on first use: the generated code registers during static initialisation,
// before any namespace-scope object of this file might exist.
Table& TheTable() {
    static Table* table = new Table;  // never destroyed: resources live as long as the process
    return *table;
}

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c; }

// Resource type names compare without regard to letter case, as on Windows.
bool SameType(const wchar_t* a, const std::wstring& b) {
    if (a == nullptr) return false;
    size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return a[i] == 0 && i == b.size();
}

auto FindIn(std::vector<const ResourceEntry*>& entries, const std::wstring& type, int id) {
    return std::find_if(entries.begin(), entries.end(), [&](const ResourceEntry* e) {
        return e->id == id && SameType(e->type, type);
    });
}

}  // namespace

bool RegisterModuleResources(const ResourceEntry* entries, size_t count) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    for (size_t i = 0; i < count; ++i) {
        const ResourceEntry* entry = &entries[i];
        auto it = FindIn(table.entries, entry->type ? entry->type : L"", entry->id);
        if (it != table.entries.end()) {
            *it = entry;
        } else {
            table.entries.push_back(entry);
        }
    }
    return true;
}

void UnregisterModuleResource(const std::wstring& type, int id) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = FindIn(table.entries, type, id);
    if (it != table.entries.end()) table.entries.erase(it);
}

ResourceHandle FindModuleResource(const std::wstring& type, int id) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = FindIn(table.entries, type, id);
    return it == table.entries.end() ? nullptr : *it;
}

uint32_t SizeofModuleResource(ResourceHandle res) {
    if (res == nullptr) return 0;
    // A resource section cannot hold more than 4 GiB; a larger entry is not a resource.
    return res->size > UINT32_MAX ? 0 : static_cast<uint32_t>(res->size);
}

const void* LoadModuleResource(ResourceHandle res) { return res ? res->data : nullptr; }

const void* LockModuleResource(const void* loaded) { return loaded; }

}  // namespace platform
