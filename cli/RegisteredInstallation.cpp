#include "cli/RegisteredInstallation.h"

#include "check/InstallPathCheck.h"
#include "check/InstallProbe.h"

RegisteredInstallation ReadRegisteredInstallation() {
    RegisteredInstallation r;
    // As the probe: a directory the install options would refuse is no installation.
    r.any = ReadRegString(kVendorKey, L"installDir", r.installDir) && CheckInstallPath(r.installDir) == PathCheck::Ok;
    const bool start = ReadRegString(kVendorKey, L"Start", r.clientExe);
    const bool version = ReadRegString(kVendorKey, L"Version", r.version);
    r.complete = r.any && start && version && !InstallationMarkedIncomplete();
    return r;
}
