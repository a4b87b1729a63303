/*
 * Routes message boxes and folder browsing to the installed handlers or the system defaults, and
 * appends unattended boxes to dialogs.log. One mutex guards both handler slots and the log writes.
 * ShowMessageBox and BrowseForFolder copy the handler under the lock and call it after releasing
 * it. A handler may therefore install handlers or record a box without deadlocking.
 */
#include "platform/Dialogs.h"

#include <cstdio>
#include <mutex>

#include "platform/AppendStream.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/detail/SystemDialogs.h"

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_messageBox;
FolderBrowserHandler g_folderBrowser;

// One line of dialogs.log: breaks written as \n, tabs as blanks.
std::wstring OneLine(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') {
            // Example: a text of a, line break, b becomes a, backslash, n, b, so a multi-line box
            // stays one record.
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else {
            out += c == L'\t' ? L' ' : c;
        }
    }
    return out;
}

}  // namespace

void RecordUnattendedMessageBox(const MessageBoxRequest& request, const std::wstring& answer) {
    std::wstring line = OneLine(request.caption);
    line += L'\t';
    line += OneLine(request.text);
    if (!answer.empty()) {
        line += L'\t';
        line += OneLine(answer);
    }
    line += L'\n';
    // Half surrogates become '?' rather than emptying the record.
    const std::string bytes = WideToCodePageReplacing(line, kCodePageUtf8, '?');
    std::lock_guard<std::mutex> guard(g_lock);
    // Through the file layer: a FIFO or device in the log's place is refused, not waited on.
    const uint32_t lastError = LastError();  // the record leaves the caller's error alone
    // A failed open drops the record without telling the caller.
    if (std::FILE* log = OpenAppendStream(detail::DialogsLogPath())) {
        std::fwrite(bytes.data(), 1, bytes.size(), log);
        std::fclose(log);
    }
    SetLastError(lastError);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_messageBox = std::move(handler);
}

DialogResult ShowMessageBox(const std::wstring& text, const std::wstring& caption,
                            DialogButtons buttons, DialogIcon icon) {
    const MessageBoxRequest request{text, caption, buttons, icon};
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_messageBox;
    }
    // An empty handler falls back to the system message box, outside the lock.
    return handler ? handler(request) : detail::SystemMessageBox(request);
}

void SetFolderBrowserHandler(FolderBrowserHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_folderBrowser = std::move(handler);
}

bool BrowseForFolder(const std::wstring& title, std::wstring* chosen) {
    FolderBrowserHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_folderBrowser;
    }
    // As with message boxes, no handler means the system browser.
    return handler ? handler(title, chosen) : detail::SystemFolderBrowser(title, chosen);
}

}  // namespace platform
