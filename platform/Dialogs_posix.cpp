#include "platform/Dialogs.h"

#include <cstdio>
#include <mutex>

#include "platform/AppendStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_messageBox;
FolderBrowserHandler g_folderBrowser;

std::string OneLine(const std::wstring& text) {
    std::string out;
    for (char c : detail::ToUtf8(text)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

DialogResult DefaultMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", detail::ToUtf8(request.caption).c_str(),
                 detail::ToUtf8(request.text).c_str());
    RecordUnattendedMessageBox(request);
    return DialogResult::Ok;
}

}  // namespace

void RecordUnattendedMessageBox(const MessageBoxRequest& request, const std::wstring& answer) {
    std::string line = OneLine(request.caption) + "\t" + OneLine(request.text);
    if (!answer.empty()) {
        line += '\t';  // appended apart: "\t" + a temporary trips GCC 12's -Wrestrict at -O3
        line += OneLine(answer);
    }
    line += "\n";
    std::lock_guard<std::mutex> guard(g_lock);
    // Through the file layer: a FIFO or device in the log's place is refused, not waited on.
    const uint32_t lastError = LastError();  // the record leaves the caller's error alone
    if (std::FILE* log = OpenAppendStream(FromNativePath(SystemRoot() + "/dialogs.log"))) {
        std::fwrite(line.data(), 1, line.size(), log);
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
    return handler ? handler(request) : DefaultMessageBox(request);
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
    return handler ? handler(title, chosen) : false;
}

}  // namespace platform
