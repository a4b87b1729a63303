// OrvaneInstaller: the installer as a program. Takes the command line after the program
// name and runs the installer with a backend that can show its windows.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/InstallerCommandLine.h"
#include "app/InstallerBackend.h"
#include "support/Log.h"

namespace {

constexpr uint32_t kLogToFileOnly = 2;

std::unique_ptr<toolkit::Backend> ChooseBackend() { return MakeInstallerBackend(); }

}  // namespace

int main(int argc, char** argv) {
    const InstallerCommandLine parsed = ParseInstallerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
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
