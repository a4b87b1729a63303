#include <cstdio>

#include "platform/SystemRoot.h"
#include "platform/detail/SystemDialogs.h"
#include "platform/detail/Utf8.h"

namespace platform::detail {

// No display: the box goes to standard error and dialogs.log, and takes OK.
DialogResult SystemMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(request.caption).c_str(), ToUtf8(request.text).c_str());
    RecordUnattendedMessageBox(request);
    return DialogResult::Ok;
}

bool SystemFolderBrowser(const std::wstring& /*title*/, std::wstring* /*chosen*/) { return false; }

std::wstring DialogsLogPath() { return FromNativePath(SystemRoot() + "/dialogs.log"); }

}  // namespace platform::detail
