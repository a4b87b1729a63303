#pragma once
// Runs a program to its end with standard input from the null device and its standard
// output and error kept apart, as a script that calls it would see them.
#include <string>
#include <vector>

namespace testing_support {

struct CapturedRun {
    int exitCode = -1;  // -1 when it could not start, was killed or ran out of time
    std::string out;
    std::string err;
};

// argv[0] is the program's path. The output is kept in files of directory while it runs.
// A program still running after timeoutMs is killed.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const std::string& directory,
                        int timeoutMs = 120000);

// Kills every process whose executable lies under nativeDir (clients a run started
// detached) and waits until they are gone.
void EndProgramsUnder(const std::string& nativeDir);

}  // namespace testing_support
