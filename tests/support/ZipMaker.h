#pragma once
// Zip archives made in memory for tests (deflated entries in the root), and resources a
// test puts into the module's table.
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using ZipFiles = std::vector<std::pair<std::string, std::string>>;  // name, bytes

std::string MakeZip(const ZipFiles& files);
// Registers bytes as resource <type> <id>; the bytes are kept for the rest of the process.
void RegisterTestResource(const std::wstring& type, int id, std::string bytes);

}  // namespace testing_support
