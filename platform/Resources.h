#pragma once
// Module resources: files built into the executable, found by type text and number.
// Windows: FindResource / SizeofResource / LoadResource / LockResource on the own module.
// POSIX: a table that the build generates (cmake/Resources.cmake) registers itself at
// start-up; the bytes stay where the linker put them, so "load" and "lock" never copy.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct ResourceEntry {
    const wchar_t* type;
    int id;
    const unsigned char* data;
    size_t size;
};

using ResourceHandle = const ResourceEntry*;

// Adds entries to the module's table; a later entry of the same type and number
// replaces an earlier one (tests use this to stand in other contents). The entries
// must outlive the process. Returns true.
bool RegisterModuleResources(const ResourceEntry* entries, size_t count);
// Removes the entry of that type and number, as if the build had not embedded it.
void UnregisterModuleResource(const std::wstring& type, int id);

ResourceHandle FindModuleResource(const std::wstring& type, int id);  // nullptr: missing
uint32_t SizeofModuleResource(ResourceHandle res);                     // 0 on nullptr
const void* LoadModuleResource(ResourceHandle res);                    // nullptr on failure
const void* LockModuleResource(const void* loaded);                    // the bytes, in place

}  // namespace platform
