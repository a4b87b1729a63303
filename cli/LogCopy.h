#pragma once
// --log FILE of orvane-setup: every line of the day log also goes to FILE, in UTF-8 with
// plain line breaks, appended, for as long as the object lives.
#include <memory>
#include <string>

class LogCopy {
public:
    LogCopy() = default;
    ~LogCopy();
    LogCopy(const LogCopy&) = delete;
    LogCopy& operator=(const LogCopy&) = delete;

    // file: as given on the command line. false with the reason when it cannot be opened.
    bool Open(const std::wstring& file, std::string* why);

private:
    struct Target;
    std::shared_ptr<Target> target_;
};
