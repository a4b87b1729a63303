#pragma once
// Runs a program (no shell) with its standard output and error going to a file, waits for
// it and gives its exit code (-1 when it could not start or did not exit normally).
#include <string>
#include <vector>

namespace testing_support {

int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile);

}  // namespace testing_support
