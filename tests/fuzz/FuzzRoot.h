#pragma once
// What the fuzz targets share: a scratch system root for the whole fuzzing process, and a
// failure that names the broken property (libFuzzer keeps the input that caused it).
#include <string>

namespace fuzzing {

// A fresh directory under the temporary directory, made on the first call and set as the
// system root; removed when the process ends normally.
const std::string& ScratchRoot();

// Removes everything below nativeDir (read-only items included); the directory stays.
void EmptyDirectory(const std::string& nativeDir);

// Writes bytes to a file, replacing it; false when it cannot.
bool WriteWholeFile(const std::string& nativePath, const std::string& bytes);

// Reports a broken property on standard error and aborts, which libFuzzer takes as a crash.
[[noreturn]] void Fail(const char* property);

}  // namespace fuzzing
