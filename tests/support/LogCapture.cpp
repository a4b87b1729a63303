/*
 * Redirects the process's CLog into a directory of the test root, then reads back every .log file
 * there as one wide text. Count and Contains reread the files on each call, so they see lines
 * written since the last call.
 */
#include "LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/Log.h"
#include "support/TextUtil.h"

namespace testing_support {

LogCapture::LogCapture(const ScopedSystemRoot& root, const std::wstring& directory)
    : nativeDirectory_(root.Native(directory)) {
    std::filesystem::create_directories(nativeDirectory_);
    CLog::Instance().SetDirectory(directory);
    CLog::Instance().ResetFileForTesting();  // a day file opened under an earlier root
}

std::wstring LogCapture::Text() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(nativeDirectory_, ec)) {
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting by path keeps the day files in name order.
    std::sort(files.begin(), files.end());
    std::wstring text;
    for (const auto& file : files) text += ChsToWide(ReadFileBytes(file.string()));
    return text;
}

size_t LogCapture::Count(const std::wstring& fragment) const {
    const std::wstring text = Text();
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::wstring::npos; at = text.find(fragment, at + fragment.size())) {
        ++count;
    }
    return count;
}

}  // namespace testing_support
