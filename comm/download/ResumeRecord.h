#pragma once
// The small file beside a partial package that lets a later run continue it: which
// package it was (address, announced size and CRC), the server's validator of the file
// (length and ETag), and which byte ranges are on disk. A record that is damaged, cut
// short or names another package is no record: the download then starts from zero.
#include <cstdint>
#include <string>
#include <vector>

struct ResumeExtent {
    uint64_t begin = 0;
    uint64_t end = 0;   // exclusive
    uint64_t done = 0;  // [begin, done) is on disk
};

struct ResumeRecord {
    std::string url;
    uint64_t size = 0;  // announced
    int64_t crc = 0;    // announced
    uint64_t length = 0;  // of the served file (0: not known yet)
    std::string etag;
    std::vector<ResumeExtent> extents;  // ascending, not overlapping, inside [0, length)

    bool Complete() const;  // every byte of [0, length) is on disk
    uint64_t BytesDone() const;
};

// "<package>.resume"
std::wstring ResumeRecordPath(const std::wstring& package);

// false when the file is missing, unreadable or not a whole, consistent record.
bool LoadResumeRecord(const std::wstring& path, ResumeRecord* record);
bool SaveResumeRecord(const std::wstring& path, const ResumeRecord& record);

// The record as text and back (the file's content).
std::string FormatResumeRecord(const ResumeRecord& record);
bool ParseResumeRecord(const std::string& text, ResumeRecord* record);
