#pragma once
// Starting a program detached from this process: its own session, standard streams on
// /dev/null, no zombie left behind and no wait for the program itself.
#include <string>
#include <vector>

namespace platform::detail {

// true once the program is running (exec succeeded); false with *error set to the errno
// of the step that failed (working directory, exec, fork).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir, int* error);

// The full path of a program found on PATH, empty when there is none.
std::string FindOnPath(const std::string& program);

}  // namespace platform::detail
