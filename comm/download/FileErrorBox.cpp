/*
 * Reports a failed file operation of the download. The system's last error is read once and paired
 * with the C runtime's errno for it, and the same text goes both to the debugger output and to a
 * modal error box with an OK button.
 */
#include "comm/download/FileErrorBox.h"

#include <cstdint>

#include "platform/DebugOutput.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "support/TextUtil.h"

namespace {

// The C runtime's errno for a system error, as its file functions report it.
int RuntimeErrno(uint32_t lastError) {
    switch (lastError) {
        case 2: case 3: case 15: case 18: return 2;   // ENOENT
        case 4: return 24;                             // EMFILE
        case 5: case 19: case 32: case 33: case 36: case 82: case 145: return 13;  // EACCES
        case 8: case 14: return 12;                    // ENOMEM
        case 80: case 183: return 17;                  // EEXIST
        case 39: case 112: return 28;                  // ENOSPC
        case 6: return 9;                              // EBADF
        default: return 22;                            // EINVAL
    }
}

}  // namespace

void ShowDownloadFileError(const char* what) {
    // Read first, before any formatting or output call can replace the thread's last error.
    const uint32_t lastError = platform::LastError();
    const std::string text = FormatA("%s errno:%d get last err:%d", what, RuntimeErrno(lastError),
                                     static_cast<int>(lastError));
    platform::WriteDebugOutput(NarrowToWide(text));
    platform::ShowMessageBox(NarrowToWide(text), L"错误", platform::DialogButtons::Ok, platform::DialogIcon::Error);
}
