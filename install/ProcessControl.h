#pragma once
// Ending a running client before its files are replaced or it is uninstalled.
#include <cstdint>
#include <string>

// The id of the first running process (in process-id order) whose executable file name
// equals name regardless of letter case; never the installer's own process. 0: none.
uint32_t FindProcessByName(const std::wstring& name);

// Ends the process at once. Nonzero when it was ended; 0 when it cannot be opened (gone
// meanwhile, or not ours to end) or not ended.
int TerminateProcessById(uint32_t id);
