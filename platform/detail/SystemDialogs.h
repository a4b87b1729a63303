#pragma once
// What each system does for a dialog that no UI backend answers, and where unattended
// boxes are recorded. The handler dispatch around them is shared (platform/Dialogs.cpp).
#include <string>

#include "platform/Dialogs.h"

namespace platform::detail {

DialogResult SystemMessageBox(const MessageBoxRequest& request);
bool SystemFolderBrowser(const std::wstring& title, std::wstring* chosen);
std::wstring DialogsLogPath();

}  // namespace platform::detail
