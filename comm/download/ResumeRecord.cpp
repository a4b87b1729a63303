/*
 * Keeps a partial download's resume state as line-based text: a fixed header, one "key value" line
 * each for url, size, crc, length and etag, an "extent begin end done" line per range, and a
 * closing "end". Parsing rejects the whole record on an unknown key, a malformed number, a wrong
 * field count, text after "end", or extents that break the ordering rules. Loading reads at most
 * 64 KiB, and saving replaces the file whole.
 */
#include "comm/download/ResumeRecord.h"

#include <cstdint>
#include <sstream>

#include "platform/Files.h"

namespace {

constexpr char kHeader[] = "orvane-resume 1";
constexpr size_t kMaxRecordBytes = 64 * 1024;

bool ParseNumber(const std::string& text, uint64_t* value) {
    // At most 19 decimal digits, so std::stoull cannot overflow; signs, spaces and empty text are
    // refused.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::stoull(text);
    return true;
}

bool ParseSigned(const std::string& text, int64_t* value) {
    uint64_t magnitude = 0;
    const bool negative = !text.empty() && text[0] == '-';
    // Values run from -(2^63 - 1) to 2^63 - 1, and a lone "-" fails because it leaves no digits.
    if (!ParseNumber(negative ? text.substr(1) : text, &magnitude) || magnitude > INT64_MAX) return false;
    *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool Consistent(const ResumeRecord& r) {
    if (r.url.empty() || r.size == 0) return false;
    uint64_t previousEnd = 0;
    for (const ResumeExtent& e : r.extents) {
        // Each extent must start at or after the previous one's end and keep begin <= done <= end
        // <= length. Example: with length 100, [0,60) followed by [50,100) fails on the overlap.
        if (e.begin < previousEnd || e.begin > e.done || e.done > e.end || e.end > r.length) return false;
        previousEnd = e.end;
    }
    // The served length may not exceed the announced size, and extents need a known length.
    return r.length <= r.size && (r.length != 0 || r.extents.empty());
}

}  // namespace

bool ResumeRecord::Complete() const {
    uint64_t covered = 0;
    for (const ResumeExtent& e : extents) {
        // The extents must tile [0, length) from 0 with no gap, each fully done. For example,
        // [0,50) done 50 and [50,100) done 100 complete a length of 100, while a record with no
        // extents is never complete.
        if (e.begin != covered || e.done != e.end) return false;
        covered = e.end;
    }
    return length != 0 && covered == length;
}

uint64_t ResumeRecord::BytesDone() const {
    uint64_t done = 0;
    for (const ResumeExtent& e : extents) done += e.done - e.begin;
    return done;
}

std::wstring ResumeRecordPath(const std::wstring& package) { return package + L".resume"; }

std::string FormatResumeRecord(const ResumeRecord& r) {
    std::ostringstream out;
    out << kHeader << "\n"
        << "url " << r.url << "\n"
        << "size " << r.size << "\n"
        << "crc " << r.crc << "\n"
        << "length " << r.length << "\n"
        << "etag " << r.etag << "\n";
    for (const ResumeExtent& e : r.extents) out << "extent " << e.begin << " " << e.end << " " << e.done << "\n";
    out << "end\n";
    return out.str();
}

bool ParseResumeRecord(const std::string& text, ResumeRecord* record) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    ResumeRecord r;
    bool ended = false;
    // Counts field lines only; exactly five are needed besides extents.
    int fields = 0;
    while (!ended && std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        bool ok = true;
        // An "end" line with anything after it is refused as an unknown key.
        if (key == "end" && space == std::string::npos) ended = true;
        else if (key == "url") r.url = value, ++fields;
        else if (key == "size") ok = ParseNumber(value, &r.size), ++fields;
        else if (key == "crc") ok = ParseSigned(value, &r.crc), ++fields;
        else if (key == "length") ok = ParseNumber(value, &r.length), ++fields;
        else if (key == "etag") r.etag = value, ++fields;
        else if (key == "extent") {
            std::istringstream parts(value);
            std::string b, e, d, extra;
            ResumeExtent x;
            ok = static_cast<bool>(parts >> b >> e >> d) && !(parts >> extra) && ParseNumber(b, &x.begin) &&
                 ParseNumber(e, &x.end) && ParseNumber(d, &x.done);
            r.extents.push_back(x);
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    // Nothing may follow the end line: a record is written whole or not at all.
    if (!ended || fields != 5 || in.peek() != std::char_traits<char>::eof() || !Consistent(r)) return false;
    *record = std::move(r);
    return true;
}

bool LoadResumeRecord(const std::wstring& path, ResumeRecord* record) {
    platform::File file = platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                                               platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) return false;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while (file.Read(buffer, sizeof buffer, &got) && got != 0) {
        text.append(buffer, got);
        // Text beyond kMaxRecordBytes is refused at once rather than read whole.
        if (text.size() > kMaxRecordBytes) return false;
    }
    return ParseResumeRecord(text, record);
}

bool SaveResumeRecord(const std::wstring& path, const ResumeRecord& record) {
    const std::string text = FormatResumeRecord(record);
    platform::File file = platform::File::Open(path, platform::FileAccess::Write, platform::FileShare::None,
                                               platform::FileCreate::CreateAlways);
    // CreateAlways replaces an older record, and the result of Close counts toward success.
    return file.IsOpen() && file.Write(text.data(), text.size()) && file.Close();
}
