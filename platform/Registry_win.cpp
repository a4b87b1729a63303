/*
 * Reads and writes registry string values for a RegistryKey that keeps only a root and a
 * normalized subkey path, never a live handle. Create and Open make or check the key and record
 * it. Each later SetString, QueryString or DeleteValue opens a fresh handle through ScopedKey with
 * only the access it needs, and closes it on return. Values are read in a loop that follows
 * growth, then turned into text, with REG_EXPAND_SZ expanded against the environment.
 */
#include "platform/Registry.h"

#include <vector>

#include "platform/detail/Win32.h"

namespace platform {
namespace {

// Reported when a key accepted by Create or Open is missing at a later call.
constexpr int32_t kRegistryKeyDeleted = ERROR_KEY_DELETED;
constexpr int32_t kRegistryWrongType = ERROR_UNSUPPORTED_TYPE;

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Without leading, trailing or doubled backslashes, which the registry calls refuse.
std::wstring NormalizeKey(const std::wstring& subKey) {
    std::wstring out;
    for (wchar_t c : subKey) {
        if (c == L'\\' && (out.empty() || out.back() == L'\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == L'\\') out.pop_back();
    return out;
}

// An open handle for one operation. The key is opened in the program's own view of the
// registry (a 32-bit program's is the redirected one), as every caller of the installer
// expects.
class ScopedKey {
public:
    ~ScopedKey() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    int32_t Open(RegistryRoot root, const std::wstring& path, REGSAM access) {
        return static_cast<int32_t>(::RegOpenKeyExW(RootKey(root), path.c_str(), 0, access, &key_));
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The value's bytes; lengths of any size are read by asking again while the value grows.
int32_t ReadValue(HKEY key, const std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
    // The first call passes no buffer and only reports the size. If it fails, for example because
    // the value is missing, the loop never runs and that status is returned.
    DWORD size = 0;
    LSTATUS r = ::RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
    for (int attempt = 0; r == ERROR_SUCCESS || r == ERROR_MORE_DATA; ++attempt) {
        // Zero-filled with one spare wide character beyond the reported size. On success the
        // vector is trimmed to the bytes actually returned.
        data->assign(size + sizeof(wchar_t), 0);
        DWORD got = size;
        r = ::RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &got);
        if (r == ERROR_SUCCESS) {
            data->resize(got);
            return ERROR_SUCCESS;
        }
        // On ERROR_MORE_DATA, got holds the new size, so the next pass retries with it. After ten
        // sized reads the loop gives up and returns ERROR_MORE_DATA.
        if (r != ERROR_MORE_DATA || attempt > 8) break;
        size = got;
    }
    return static_cast<int32_t>(r);
}

// REG_SZ as stored, without terminating zeros; REG_EXPAND_SZ with its variables expanded.
int32_t ValueText(DWORD type, const std::vector<BYTE>& data, std::wstring* value) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return kRegistryWrongType;
    // The division drops an odd trailing byte. Trailing zeros are then stripped, so values stored
    // with or without a terminator read the same.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    if (type == REG_EXPAND_SZ && !text.empty()) {
        // The returned length includes the terminating zero. For example, an expansion to abc
        // needs 4, the second call reports 4, and the string is cut to 3. A result above the
        // buffer means the environment grew between the two calls.
        const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (needed == 0) return static_cast<int32_t>(::GetLastError());
        std::wstring expanded(needed, L'\0');
        const DWORD got = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed);
        if (got == 0 || got > needed) return static_cast<int32_t>(ERROR_MORE_DATA);
        expanded.resize(got - 1);
        text = std::move(expanded);
    }
    *value = std::move(text);
    return kRegistrySuccess;
}

}  // namespace

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : root_(other.root_), path_(std::move(other.path_)), open_(other.open_) {
    other.open_ = false;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    root_ = other.root_;
    path_ = std::move(other.path_);
    open_ = other.open_;
    other.open_ = false;
    return *this;
}

int32_t RegistryKey::Create(RegistryRoot root, const std::wstring& subKey) {
    Close();
    const std::wstring path = NormalizeKey(subKey);
    if (path.empty()) return kRegistryNotFound;
    HKEY key = nullptr;
    // Opens an existing key or makes a missing one. The handle is closed at once because only the
    // root and path are kept.
    const LSTATUS r = ::RegCreateKeyExW(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (r != ERROR_SUCCESS) return static_cast<int32_t>(r);
    ::RegCloseKey(key);
    root_ = root;
    path_ = path;
    open_ = true;
    return kRegistrySuccess;
}

int32_t RegistryKey::Open(RegistryRoot root, const std::wstring& subKey) {
    Close();
    const std::wstring path = NormalizeKey(subKey);
    if (path.empty()) return kRegistryNotFound;
    ScopedKey key;
    if (const int32_t r = key.Open(root, path, KEY_READ); r != kRegistrySuccess) return r;
    root_ = root;
    path_ = path;
    open_ = true;
    return kRegistrySuccess;
}

int32_t RegistryKey::SetString(const std::wstring& name, const std::wstring& value) {
    if (!open_) return kRegistryBadKey;
    ScopedKey key;
    if (const int32_t r = key.Open(root_, path_, KEY_SET_VALUE); r != kRegistrySuccess) {
        // The key vanished after Create or Open, so not found becomes kRegistryKeyDeleted. Other
        // statuses, such as access denied, pass through unchanged.
        return r == ERROR_FILE_NOT_FOUND ? kRegistryKeyDeleted : r;
    }
    const DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    return static_cast<int32_t>(::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                                                 reinterpret_cast<const BYTE*>(value.c_str()), bytes));
}

int32_t RegistryKey::QueryString(const std::wstring& name, std::wstring* value) const {
    if (!open_) return kRegistryBadKey;
    ScopedKey key;
    if (const int32_t r = key.Open(root_, path_, KEY_QUERY_VALUE); r != kRegistrySuccess) {
        return r == ERROR_FILE_NOT_FOUND ? kRegistryKeyDeleted : r;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (const int32_t r = ReadValue(key.get(), name, &type, &data); r != kRegistrySuccess) return r;
    return ValueText(type, data, value);
}

int32_t RegistryKey::QueryString(const std::wstring& name, wchar_t* buffer,
                                 uint32_t* byteSize) const {
    std::wstring value;
    if (const int32_t r = QueryString(name, &value); r != kRegistrySuccess) return r;
    // Sizes are in bytes and exclude the terminator. For abc, needed is 6. A null buffer gets 6
    // back. A size of 4 gets kRegistryMoreData and 6. A size of 6 gets the three characters with
    // no terminator, and 8 or more also gets a zero after them.
    const uint32_t needed = static_cast<uint32_t>(value.size() * sizeof(wchar_t));
    if (buffer == nullptr) {
        *byteSize = needed;
        return kRegistrySuccess;
    }
    if (needed > *byteSize) {
        *byteSize = needed;
        return kRegistryMoreData;
    }
    value.copy(buffer, value.size());
    if (needed + sizeof(wchar_t) <= *byteSize) buffer[value.size()] = L'\0';
    *byteSize = needed;
    return kRegistrySuccess;
}

int32_t RegistryKey::DeleteValue(const std::wstring& name) {
    if (!open_) return kRegistryBadKey;
    ScopedKey key;
    if (const int32_t r = key.Open(root_, path_, KEY_SET_VALUE); r != kRegistrySuccess) {
        return r == ERROR_FILE_NOT_FOUND ? kRegistryKeyDeleted : r;
    }
    return static_cast<int32_t>(::RegDeleteValueW(key.get(), name.c_str()));
}

int32_t DeleteRegistryTree(RegistryRoot root, const std::wstring& subKey) {
    const std::wstring path = NormalizeKey(subKey);
    if (path.empty()) return kRegistryAccessDenied;  // a whole root is never deleted
    return static_cast<int32_t>(::RegDeleteTreeW(RootKey(root), path.c_str()));
}

}  // namespace platform
