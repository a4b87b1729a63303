#include "app/InstallerBackend.h"

#include <cstdio>

#include "app/UnattendedBackend.h"

// This build has no windowed backend: the run goes on without showing its windows.
std::unique_ptr<toolkit::Backend> MakeInstallerBackend() {
    std::fprintf(stderr,
                 "OrvaneInstaller: no backend of this build can show windows; running headless "
                 "(nothing is shown, message boxes take their default answer)\n");
    return std::make_unique<UnattendedBackend>();
}
