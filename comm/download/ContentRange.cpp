/*
 * Strict readers for byte counts and Content-Range values; *value and *range are written only on
 * success.
 */
#include "comm/download/ContentRange.h"

bool ParseByteCount(const std::string& text, uint64_t* value) {
    // At most 19 digits keeps stoull in range, because any 19-digit number is below 2^64. Signs,
    // spaces and empty text are rejected, while leading zeros are accepted.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = std::stoull(text);
    return true;
}

bool ParseContentRange(const std::string& text, ContentRange* range) {
    const std::string unit = "bytes ";
    if (text.compare(0, unit.size(), unit) != 0) return false;
    const size_t dash = text.find('-', unit.size());
    const size_t slash = text.find('/', unit.size());
    // A slash that comes before the dash is rejected.
    if (dash == std::string::npos || slash == std::string::npos || slash < dash) return false;
    ContentRange r;
    if (!ParseByteCount(text.substr(unit.size(), dash - unit.size()), &r.first) ||
        !ParseByteCount(text.substr(dash + 1, slash - dash - 1), &r.last) ||
        !ParseByteCount(text.substr(slash + 1), &r.total)) {
        return false;
    }
    // "bytes 0-99/100" passes, while "bytes 0-100/100" fails because last must be below total.
    if (r.first > r.last || r.last >= r.total) return false;
    *range = r;
    return true;
}
