// OrvaneInstaller: the installer as a program. Takes the command line after the program
// name and runs the installer with a backend that can show its windows.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/InstallerBackend.h"
#include "app/InstallerCommandLine.h"
#include "platform/Console.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr uint32_t kLogToFileOnly = 2;

std::unique_ptr<toolkit::Backend> ChooseBackend() { return MakeInstallerBackend(); }

int RunProgram(const std::vector<std::string>& args) {
    const InstallerCommandLine parsed = ParseInstallerCommandLine(args);
    if (parsed.help) {
        std::fputs(InstallerUsage().c_str(), stdout);
        return 0;
    }
    // The day log's lines name the machine (addresses, host name): on a terminal only
    // when asked for.
    if (!parsed.verbose) CLog::Instance().outputTargets = kLogToFileOnly;
    std::unique_ptr<toolkit::Backend> backend = ChooseBackend();
    return RunInstaller(parsed.commandLine, *backend);
}

}  // namespace

#ifdef _WIN32
// The windowed entry point (-municode). Declared without <windows.h>: its handles are
// pointers. The arguments come from the system's wide command line.
extern "C" int __stdcall wWinMain(void* /*instance*/, void* /*previous*/, wchar_t* /*commandLine*/,
                                  int /*show*/) {
    std::vector<std::string> args;
    for (const std::wstring& arg : platform::CommandLineArguments(0, nullptr)) args.push_back(WideToUtf8(arg));
    return RunProgram(args);
}
#else
int main(int argc, char** argv) { return RunProgram(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
