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

// Ends every running process of that executable file name (letter case ignored), never
// the installer's own, and waits settleMs after each round that ended one so that the
// ended processes let go of their files. A process that is gone by the time it is to be
// ended counts as ended. Rounds go on while processes of the name are left (one may have
// been started meanwhile), at most a few; true when none is left at the end. A process
// list that cannot be read looks like no process at all. *ended: how many were ended.
bool EndProcessesByName(const std::wstring& name, unsigned settleMs, unsigned* ended = nullptr);

// Ends one listed process; true when it was ended or is gone already.
bool EndListedProcess(uint32_t id, const std::wstring& name);
