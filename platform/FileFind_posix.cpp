#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Errors_posix.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorNoMoreFiles = 18;

struct FindState {
    DIR* dir = nullptr;
    std::string filter;      // UTF-8 wildcard pattern, empty: everything
    int dotsGiven = 0;       // "." and ".." come first, as on Windows
    bool hasPending = false;
    FindData pending;
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool Matches(const FindState& s, const char* name) {
    return s.filter.empty() || ::fnmatch(s.filter.c_str(), name, FNM_CASEFOLD) == 0;
}

// A symbolic link is reported as what it is itself, a plain entry and never a directory:
// a walk that deletes a tree then removes the link, not what it points to.
bool Describe(FindState& s, const char* name, FindData* out) {
    struct stat st;
    if (::fstatat(::dirfd(s.dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;  // gone
    out->name = detail::FromUtf8(name);
    if (S_ISDIR(st.st_mode)) {
        out->attributes = kAttrDirectory;
    } else {
        const bool readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0;
        out->attributes = readOnly ? kAttrReadOnly : kAttrNormal;
    }
    return true;
}

// Loads the next matching entry into pending; false at the end.
bool Advance(FindState& s) {
    s.hasPending = false;
    while (s.dotsGiven < 2) {
        const char* dots = s.dotsGiven++ == 0 ? "." : "..";
        if (Matches(s, dots)) {
            s.pending = FindData{detail::FromUtf8(dots), kAttrDirectory};
            s.hasPending = true;
            return true;
        }
    }
    while (const dirent* entry = ::readdir(s.dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (Matches(s, name) && Describe(s, name, &s.pending)) {
            s.hasPending = true;
            return true;
        }
    }
    return false;
}

}  // namespace

DirectoryFind::DirectoryFind(const std::wstring& pattern) {
    size_t cut = pattern.size();
    while (cut > 0 && !IsSeparator(pattern[cut - 1])) --cut;
    const std::wstring filter = pattern.substr(cut);
    const std::wstring directory = cut == 0 ? std::wstring(L".") : pattern.substr(0, cut);
    if (filter.empty()) {  // "dir\" names no file
        SetLastError(kErrorFileNotFound);
        return;
    }
    const std::string native = ToNativePath(directory);
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr) {
        detail::FailWithErrno(errno == ENOENT ? ENOTDIR : errno, native);  // no directory: 3
        return;
    }
    auto* state = new FindState;
    state->dir = dir;
    if (filter != L"*" && filter != L"*.*") state->filter = detail::ToUtf8(filter);
    impl_ = state;
    if (!Advance(*state)) {
        SetLastError(kErrorFileNotFound);  // nothing matches: the search does not start
        ::closedir(dir);
        delete state;
        impl_ = nullptr;
        return;
    }
    SetLastError(0);
}

DirectoryFind::~DirectoryFind() {
    auto* state = static_cast<FindState*>(impl_);
    if (state == nullptr) return;
    ::closedir(state->dir);
    delete state;
}

bool DirectoryFind::Valid() const { return impl_ != nullptr; }

bool DirectoryFind::Next(FindData* out) {
    auto* state = static_cast<FindState*>(impl_);
    if (state == nullptr || !state->hasPending) {
        SetLastError(kErrorNoMoreFiles);
        return false;
    }
    *out = std::move(state->pending);
    Advance(*state);
    return true;
}

}  // namespace platform
