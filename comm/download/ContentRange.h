#pragma once
// Header values of a package answer, read strictly: anything that is not exactly the
// expected form counts as absent or wrong, never as a guess.
#include <cstdint>
#include <string>

// A decimal byte count (Content-Length); false for anything else.
bool ParseByteCount(const std::string& text, uint64_t* value);

// "bytes FIRST-LAST/TOTAL" of a 206 answer: the range [first, last] of a file of total bytes.
struct ContentRange {
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t total = 0;
};
bool ParseContentRange(const std::string& text, ContentRange* range);
