#pragma once
// String data in the registry export format: a quoted text ("C:\\dir"), or hex(1): with the
// UTF-16LE bytes for texts holding line breaks or other control characters.
#include <string>

namespace platform::detail {

// The data to write after '=' for a string value.
std::wstring EncodeRegString(const std::wstring& value);
// The text of string data; false when the data is of another type or malformed.
bool DecodeRegString(const std::wstring& data, std::wstring* value);
// The text of expandable string data (hex(2): with UTF-16LE bytes), not yet expanded;
// false for any other type or malformed data.
bool DecodeRegExpandString(const std::wstring& data, std::wstring* value);

// A name in quotes, with '\' and '"' escaped.
std::wstring QuoteRegText(const std::wstring& text);
// Reads a quoted text starting at text[*pos] == '"'; *pos ends after the closing quote.
bool UnquoteRegText(const std::wstring& text, size_t* pos, std::wstring* out);

}  // namespace platform::detail
