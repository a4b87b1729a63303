#include "cli/RegisteredInstallation.h"

#include "check/InstallProbe.h"

RegisteredInstallation ReadRegisteredInstallation() {
    RegisteredInstallation r;
    r.any = ReadRegString(kVendorKey, L"installDir", r.installDir);
    const bool start = ReadRegString(kVendorKey, L"Start", r.clientExe);
    const bool version = ReadRegString(kVendorKey, L"Version", r.version);
    r.complete = r.any && start && version && !InstallationMarkedIncomplete();
    return r;
}
