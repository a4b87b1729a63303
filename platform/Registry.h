#pragma once
// String values in the registry under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
// Key and value names match regardless of letter case, as on Windows.
//
// POSIX: each root is a text file in the registry export format under the system root
// (<root>/registry/HKCU.reg and HKLM.reg, UTF-8 when the store makes it):
//   Windows Registry Editor Version 5.00
//   [HKEY_CURRENT_USER\Software\Orvane\RurerAZ]
//   "installDir"="C:\\Program Files\\ZeruvoRedur\\"
// A file in the editor's UTF-16 export form (with its byte-order mark) is read as well.
// A change writes back every other line exactly as it was read, in the file's encoding.
// Every change rewrites the file whole through a temporary file and a rename, so a crash
// never leaves a half-written registry. A lock file serialises changes between
// processes, a mutex between the threads of this one.
#include <cstdint>
#include <string>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Results in Windows numbering.
constexpr int32_t kRegistrySuccess = 0;
constexpr int32_t kRegistryNotFound = 2;        // key or value missing
constexpr int32_t kRegistryAccessDenied = 5;    // the store cannot be read or written
constexpr int32_t kRegistryMoreData = 234;      // the value is larger than the buffer
constexpr int32_t kRegistryBadKey = 1010;       // the handle holds no open key

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    ~RegistryKey() = default;

    // Creates the key and its missing parents, or opens it when it exists.
    int32_t Create(RegistryRoot root, const std::wstring& subKey);
    // Opens an existing key.
    int32_t Open(RegistryRoot root, const std::wstring& subKey);
    bool IsOpen() const { return open_; }
    void Close() { open_ = false; }

    // Writes a string value (REG_SZ). It is stored without a terminating zero: its size is
    // two bytes per UTF-16 unit of the text, and reading it back gives exactly the text.
    int32_t SetString(const std::wstring& name, const std::wstring& value);

    // A string value is one of type REG_SZ or REG_EXPAND_SZ; an expandable one is read
    // with its environment references expanded (ExpandEnvironmentStringsW; POSIX: hex(2):
    // data, the emulated machine's variables). Values of other types fail with 1630.
    // Reads a string value into the caller's buffer of *byteSize bytes, counted as
    // two bytes per UTF-16 unit. When the value fits, its text is copied, a terminating
    // zero follows when there is room for one, and *byteSize becomes the value's size.
    // When it does not fit, nothing is copied, the result is kRegistryMoreData and
    // *byteSize becomes the size needed. A null buffer only asks for the size.
    int32_t QueryString(const std::wstring& name, wchar_t* buffer, uint32_t* byteSize) const;
    // The same into a string, for callers without a fixed buffer; *value changes only on success.
    int32_t QueryString(const std::wstring& name, std::wstring* value) const;

    int32_t DeleteValue(const std::wstring& name);

private:
    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::wstring path_;
    bool open_ = false;
};

// Deletes the key with all its subkeys and values; kRegistryNotFound when it is missing.
int32_t DeleteRegistryTree(RegistryRoot root, const std::wstring& subKey);

}  // namespace platform
