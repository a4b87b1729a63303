#pragma once
// The installer's run: start-up, the check window, and by its result the next window,
// the error box, the progress window or the uninstall hand-off.
#include <cstdint>
#include <string>

namespace toolkit {
class Backend;
}

// What every window of the sequence is created with.
inline constexpr wchar_t kInstallerTitle[] = L"Orvane云电脑安装程序";
inline constexpr uint32_t kInstallerStyle = 0x10CE0000;   // no maximise box
inline constexpr uint32_t kInstallerExStyle = 0x100;
inline constexpr int kInstallerIcon = 101;

// commandLine: the text after the program name as the system passes it ("repair",
// "uninstall", ...). Windows are made through backend, which must outlive the call.
// Returns the process exit code: 0; -1 when COM could not be initialised; 1 when a window
// could not be made (as when its description cannot be read).
int RunInstaller(const std::string& commandLine, toolkit::Backend& backend);
