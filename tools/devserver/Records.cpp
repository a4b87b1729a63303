/*
 * JsonLines appends one compact JSON entry per line to a file opened for appending, and does
 * nothing when no path was given. ToHex writes two lower-case digits per byte, high half first:
 * 0x3A becomes "3a".
 */
#include "Records.h"

#include <cerrno>
#include <cstring>

JsonLines::~JsonLines() {
    if (file_ != nullptr) std::fclose(file_);
}

bool JsonLines::Open(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "ab");
    if (file_ == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void JsonLines::Append(const Json::Value& entry) {
    if (file_ == nullptr) return;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string line = Json::writeString(builder, entry) + "\n";
    // Only the write and flush are under the lock, after serialising, so entries from concurrent
    // handlers never interleave.
    std::lock_guard<std::mutex> guard(lock_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}
