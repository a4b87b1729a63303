#pragma once
// The box the download shows when its file lets it down: "<what> errno:%d get last
// err:%d" with the C runtime's error number and the system's, caption "错误"; the same
// text goes to the debugger output.
void ShowDownloadFileError(const char* what);
