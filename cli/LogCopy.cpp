/*
 * Mirrors each log line into a file opened for appending. Open installs a log callback that writes
 * each line as UTF-8 and flushes it under the target's mutex; the destructor removes the callback
 * and then closes the file under the same mutex.
 */
#include "cli/LogCopy.h"

#include <cstdio>
#include <mutex>

#include "cli/SystemErrorText.h"
#include "platform/AppendStream.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "support/Log.h"
#include "support/TextUtil.h"

struct LogCopy::Target {
    std::mutex lock;
    std::FILE* file = nullptr;
};

bool LogCopy::Open(const std::wstring& file, std::string* why) {
    auto target = std::make_shared<Target>();
    target->file = platform::OpenAppendStream(platform::PathFromCommandLine(file));
    if (target->file == nullptr) {
        *why = "--log: " + WideToUtf8(file) + " cannot be written: " + SystemErrorText(platform::LastError());
        return false;
    }
    // target_ is set only after a successful open, so the destructor touches the log and the file
    // only for an opened copy.
    target_ = target;
    CLog::Instance().mirror = [target](const std::wstring& line) {
        const std::string text = WideToUtf8(line);
        std::lock_guard<std::mutex> guard(target->lock);
        // The callback shares ownership of the target, so a call that was already running when the
        // destructor cleared the mirror finds the file gone here and writes nothing.
        if (target->file == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), target->file);
        std::fflush(target->file);
    };
    return true;
}

LogCopy::~LogCopy() {
    if (!target_) return;
    CLog::Instance().mirror = nullptr;
    std::lock_guard<std::mutex> guard(target_->lock);
    std::fclose(target_->file);
    target_->file = nullptr;
}
