#pragma once
// Points the process's day log at a fresh directory of the test's system root and reads
// back what was written there (every day file, code page 936 decoded).
#include <string>

#include "TestRoot.h"

namespace testing_support {

class LogCapture {
public:
    explicit LogCapture(const ScopedSystemRoot& root, const std::wstring& directory = L"C:\\testlog\\");
    std::wstring Text() const;
    size_t Count(const std::wstring& fragment) const;
    bool Contains(const std::wstring& fragment) const { return Count(fragment) != 0; }

private:
    std::string nativeDirectory_;
};

}  // namespace testing_support
