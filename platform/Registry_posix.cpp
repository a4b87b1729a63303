/*
 * Emulates the registry with one text hive file per root under the system root. Every operation
 * loads the whole hive into a RegHive while holding StoreLock. Reads take a shared lock and work
 * on their own copy. Changes go through ModifyHive, which takes an exclusive lock, applies a
 * lambda and saves atomically only when the lambda reports success. A RegistryKey keeps only its
 * root, normalised path and open flag, so each call reloads the file and can find that another
 * process deleted the key.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/AtomicFile_posix.h"
#include "platform/detail/Environment_posix.h"
#include "platform/detail/RegFile.h"

namespace platform {
namespace {

using detail::RegHive;

// Windows numbering for a key deleted while it was open and for a value that is not a string.
constexpr int32_t kRegistryKeyDeleted = 1018;
constexpr int32_t kRegistryWrongType = 1630;
// Being negative, it never collides with a Windows code. ModifyHive returns it without saving, and
// Create treats it as success.
constexpr int32_t kRegistryKeyExistsUnchanged = -1;  // internal: nothing to save

constexpr auto kLockWait = std::chrono::seconds(5);

std::mutex g_registryLock;  // threads of this process; the lock file covers the others

std::string RegistryDir() { return SystemRoot() + "/registry"; }

std::string HiveFile(RegistryRoot root) {
    return RegistryDir() + (root == RegistryRoot::CurrentUser ? "/HKCU.reg" : "/HKLM.reg");
}

const wchar_t* HiveName(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

// Holds the process mutex and the lock file (shared for reads, exclusive for changes).
// Another process holds it only for one load or save; one that keeps it longer is not
// waited for beyond kLockWait (then a read finds nothing and a change fails).
class StoreLock {
public:
    // The mutex is taken first, in the member initialiser, so threads of this process queue here
    // before touching the lock file. The directories are created for a new store; if they already
    // exist, mkdir fails and nothing changes.
    explicit StoreLock(bool exclusive) : guard_(g_registryLock) {
        ::mkdir(SystemRoot().c_str(), 0755);
        ::mkdir(RegistryDir().c_str(), 0755);
        // A failed open leaves locked_ false, which readers see as not found and changes as access
        // denied.
        fd_ = ::open((RegistryDir() + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
        if (fd_ < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        // flock is retried with LOCK_NB every 10 ms until kLockWait (5 seconds) has passed. Any
        // error other than EWOULDBLOCK or EINTR gives up at once.
        while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        locked_ = true;
    }
    // Closing the descriptor releases the flock. The destructor body runs before guard_ is
    // destroyed, so the mutex is released only after the file lock.
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Locked() const { return locked_; }

private:
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
    bool locked_ = false;
};

// A missing file is an empty hive; a file that exists but cannot be read is an error.
bool LoadHive(RegistryRoot root, RegHive* hive) {
    const std::string path = HiveFile(root);
    hive->Load("", HiveName(root));
    // Not blocking on a FIFO in the file's place; only a plain file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Only a missing file counts as success. Any other open failure, such as missing permission,
    // is an error.
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    // A descriptor that is not a regular file is closed and reported as an error.
    FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        ::close(fd);
        return false;
    }
    std::string bytes;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) return false;
    hive->Load(bytes, HiveName(root));
    return true;
}

// The new text replaces the hive in one rename.
bool SaveHive(RegistryRoot root, const RegHive& hive) {
    // A zero result from ReplaceFileAtomically means the new text is in place, with file mode
    // 0644.
    return detail::ReplaceFileAtomically(HiveFile(root), hive.Save(), 0644) == 0;
}

// Loads the hive under an exclusive lock, lets `change` edit it and saves it when the
// change reports success.
template <typename Change>
int32_t ModifyHive(RegistryRoot root, Change change) {
    // Locking, loading, changing and saving all happen under one exclusive lock, so no other
    // process or thread can write between this read and this write.
    StoreLock lock(true);
    RegHive hive;
    if (!lock.Locked() || !LoadHive(root, &hive)) return kRegistryAccessDenied;
    const int32_t result = change(hive);
    // Any result other than success, kRegistryKeyExistsUnchanged included, skips the save and
    // leaves the file untouched.
    if (result != kRegistrySuccess) return result;
    return SaveHive(root, hive) ? kRegistrySuccess : kRegistryAccessDenied;
}

int32_t ReadHive(RegistryRoot root, RegHive* hive) {
    StoreLock lock(false);
    // A lock timeout reads as not found, while a file that cannot be read gives access denied.
    if (!lock.Locked()) return kRegistryNotFound;
    if (!LoadHive(root, hive)) return kRegistryAccessDenied;
    return kRegistrySuccess;
}

// Counts UTF-16 units, with a wide character above 0xFFFF taking a surrogate pair. For example,
// "a" followed by U+1F600 gives 3 units, which is 6 bytes.
uint32_t Utf16Bytes(const std::wstring& text) {
    uint32_t units = 0;
    for (wchar_t c : text) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return units * 2;
}

}  // namespace

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : root_(other.root_), path_(std::move(other.path_)), open_(other.open_) {
    // The moved-from key is marked closed, so its calls return kRegistryBadKey.
    other.open_ = false;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    root_ = other.root_;
    path_ = std::move(other.path_);
    open_ = other.open_;
    other.open_ = false;
    return *this;
}

// Closing first means a failed Create leaves the key closed. A subkey whose normalised path is
// empty is refused as not found.
int32_t RegistryKey::Create(RegistryRoot root, const std::wstring& subKey) {
    Close();
    const std::wstring path = RegHive::NormalizeKey(subKey);
    if (path.empty()) return kRegistryNotFound;
    const int32_t result = ModifyHive(root, [&](RegHive& hive) {
        // A key that already exists returns the internal code, so the hive file is not rewritten.
        if (hive.FindKey(path) != nullptr) return kRegistryKeyExistsUnchanged;
        hive.CreateKey(path);
        return kRegistrySuccess;
    });
    if (result != kRegistrySuccess && result != kRegistryKeyExistsUnchanged) return result;
    root_ = root;
    path_ = path;
    open_ = true;
    return kRegistrySuccess;
}

// Open only reads the hive under the shared lock and keeps nothing locked, so the key may vanish
// before the next call.
int32_t RegistryKey::Open(RegistryRoot root, const std::wstring& subKey) {
    Close();
    const std::wstring path = RegHive::NormalizeKey(subKey);
    RegHive hive;
    if (const int32_t r = ReadHive(root, &hive); r != kRegistrySuccess) return r;
    if (path.empty() || hive.FindKey(path) == nullptr) return kRegistryNotFound;
    root_ = root;
    path_ = path;
    open_ = true;
    return kRegistrySuccess;
}

int32_t RegistryKey::SetString(const std::wstring& name, const std::wstring& value) {
    if (!open_) return kRegistryBadKey;
    // The key is looked up again inside the locked change. If another process deleted it after
    // Open, the result is kRegistryKeyDeleted and nothing is written.
    return ModifyHive(root_, [&](RegHive& hive) {
        detail::RegKeyData* key = hive.FindKey(path_);
        if (key == nullptr) return kRegistryKeyDeleted;
        key->SetString(name, value);
        return kRegistrySuccess;
    });
}

int32_t RegistryKey::QueryString(const std::wstring& name, std::wstring* value) const {
    if (!open_) return kRegistryBadKey;
    RegHive hive;
    if (const int32_t r = ReadHive(root_, &hive); r != kRegistrySuccess) return r;
    const detail::RegKeyData* key = hive.FindKey(path_);
    if (key == nullptr) return kRegistryKeyDeleted;
    bool expandable = false;
    // Expansion of an expandable value is done on this copy, after the lock has been released.
    switch (key->GetString(name, value, &expandable)) {
        case detail::RegLookup::Found:
            if (expandable) *value = detail::ExpandEnvironmentText(*value);
            return kRegistrySuccess;
        case detail::RegLookup::Missing: return kRegistryNotFound;
        case detail::RegLookup::NotAString: return kRegistryWrongType;
    }
    // Reached only when GetString returns none of the three cases above.
    return kRegistryNotFound;
}

int32_t RegistryKey::QueryString(const std::wstring& name, wchar_t* buffer,
                                 uint32_t* byteSize) const {
    std::wstring value;
    // The size query and the copy both go through the string overload, so each call rereads the
    // hive.
    if (const int32_t r = QueryString(name, &value); r != kRegistrySuccess) return r;
    const uint32_t needed = Utf16Bytes(value);
    if (buffer == nullptr) {
        *byteSize = needed;
        return kRegistrySuccess;
    }
    // needed excludes the terminator. A 4-character value needs 8 bytes and fits an 8-byte buffer
    // without a terminating zero; it gets the zero only from 10 bytes up.
    if (needed > *byteSize) {
        *byteSize = needed;
        return kRegistryMoreData;
    }
    value.copy(buffer, value.size());
    if (needed + 2 <= *byteSize) buffer[value.size()] = L'\0';
    *byteSize = needed;
    return kRegistrySuccess;
}

int32_t RegistryKey::DeleteValue(const std::wstring& name) {
    if (!open_) return kRegistryBadKey;
    return ModifyHive(root_, [&](RegHive& hive) {
        detail::RegKeyData* key = hive.FindKey(path_);
        if (key == nullptr) return kRegistryKeyDeleted;
        return key->DeleteValue(name) ? kRegistrySuccess : kRegistryNotFound;
    });
}

int32_t DeleteRegistryTree(RegistryRoot root, const std::wstring& subKey) {
    const std::wstring path = RegHive::NormalizeKey(subKey);
    if (path.empty()) return kRegistryAccessDenied;  // a whole root is never deleted
    return ModifyHive(root, [&](RegHive& hive) {
        // A false result from DeleteTree means the key was missing, and ModifyHive then skips the
        // save.
        return hive.DeleteTree(path) ? kRegistrySuccess : kRegistryNotFound;
    });
}

}  // namespace platform
