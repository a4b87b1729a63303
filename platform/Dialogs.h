#pragma once
// Message boxes and the folder browser. A UI backend installs handlers at start-up (a real
// dialog, or a scripted answer in tests). Without a handler a message box is written to
// standard error and to "dialogs.log" under the system root (one line: caption TAB text,
// line breaks written as \n) and answered with OK, and the folder browser answers
// "cancelled".
#include <functional>
#include <string>

namespace platform {

enum class DialogButtons { Ok, OkCancel };
enum class DialogIcon { None, Error, Warning, Information };
enum class DialogResult { Ok, Cancel };

struct MessageBoxRequest {
    std::wstring text;
    std::wstring caption;
    DialogButtons buttons = DialogButtons::Ok;
    DialogIcon icon = DialogIcon::None;
};

using MessageBoxHandler = std::function<DialogResult(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);  // empty: back to the default
DialogResult ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                            DialogButtons buttons, DialogIcon icon);

// Adds a box that nobody saw to "dialogs.log" (POSIX: in the system root; Windows: in the
// temporary directory): caption TAB text, then TAB and the answer it
// took when one is given. The default handler records every box so; a UI backend that
// answers boxes without a person (no display) calls it itself.
void RecordUnattendedMessageBox(const MessageBoxRequest& request, const std::wstring& answer = L"");

// Folder browser: true and the chosen Windows-shaped directory, false when cancelled.
using FolderBrowserHandler = std::function<bool(const std::wstring& title, std::wstring* chosen)>;
void SetFolderBrowserHandler(FolderBrowserHandler handler);
bool BrowseForFolder(const std::wstring& title, std::wstring* chosen);

}  // namespace platform
