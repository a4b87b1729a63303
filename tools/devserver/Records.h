#pragma once
// Append-only JSON-lines files (accepted reports, every request), one line per entry,
// flushed at once so a reader sees each entry as soon as its answer is out.
#include <cstdio>
#include <mutex>
#include <string>

#include <json/json.h>

class JsonLines {
public:
    JsonLines() = default;
    ~JsonLines();
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    bool Open(const std::string& path, std::string* error);  // empty path: disabled
    void Append(const Json::Value& entry);

private:
    std::mutex lock_;
    FILE* file_ = nullptr;
};

// Bytes as lower-case hexadecimal (request bodies need not be UTF-8).
std::string ToHex(const std::string& bytes);
