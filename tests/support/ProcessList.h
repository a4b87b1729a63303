#pragma once
// What a process-finding test found, for its failure messages: every process of the
// machine under one of the given names, with its owner, the system root it was started
// with and whether the installer's snapshot of this root lists it.
//
//   EXPECT_EQ(client->pid(), FindProcessByName(L"ovClient.exe"))
//       << testing_support::DescribeProcesses({"ovClient.exe"});
#include <string>
#include <vector>

namespace testing_support {

// One line per process: "<id> <name> uid=<n> root=<ORVANE_ROOT or ?> listed|not listed";
// "no process named ..." when there is none.
std::string DescribeProcesses(const std::vector<std::string>& names);

}  // namespace testing_support
