#include "platform/Files.h"
#include "platform/detail/Errors_win.h"
#include "platform/detail/LongPath_win.h"
#include "platform/detail/Win32.h"

namespace platform {
namespace {

struct FindState {
    HANDLE find = INVALID_HANDLE_VALUE;
    bool hasPending = false;
    WIN32_FIND_DATAW pending{};
};

}  // namespace

DirectoryFind::DirectoryFind(const std::wstring& pattern) {
    auto* state = new FindState;
    state->find = ::FindFirstFileW(detail::ExtendedPath(pattern).c_str(), &state->pending);
    if (state->find == INVALID_HANDLE_VALUE) {
        detail::FailWithSystemError();
        delete state;
        return;
    }
    state->hasPending = true;
    impl_ = state;
    SetLastError(0);
}

DirectoryFind::~DirectoryFind() {
    auto* state = static_cast<FindState*>(impl_);
    if (state == nullptr) return;
    ::FindClose(state->find);
    delete state;
}

bool DirectoryFind::Valid() const { return impl_ != nullptr; }

bool DirectoryFind::Next(FindData* out) {
    auto* state = static_cast<FindState*>(impl_);
    if (state == nullptr || !state->hasPending) return detail::FailWith(ERROR_NO_MORE_FILES);
    out->name = state->pending.cFileName;
    out->attributes = state->pending.dwFileAttributes;
    // A link to a directory (symbolic link or junction) is an entry of its own, never a
    // directory to walk into: a walk that deletes a tree removes the link, not its target.
    if ((out->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) out->attributes &= ~kAttrDirectory;
    state->hasPending = ::FindNextFileW(state->find, &state->pending) != FALSE;
    return true;
}

}  // namespace platform
