#pragma once
// The whole of orvane-setup: arguments in, exit code out (usage, version, --log, the run
// and the --json object).
#include <string>
#include <vector>

int SetupMain(const std::vector<std::wstring>& args);
