/*
 * Reports whether this process may end other users' processes: it may when it runs as root or when
 * the CAP_KILL bit is set in its effective capability mask. The last error is set the way the
 * Windows adjustment sets it.
 */
#include "platform/Privilege.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/Files.h"

namespace platform {
namespace {

constexpr int kCapKill = 5;
constexpr uint32_t kErrorNotAllAssigned = 1300;

bool HasEffectiveCapKill() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Only the line starting with "CapEff:" counts, and the rest of that line is a hexadecimal
        // mask. Text that cannot be parsed counts as the capability not being held.
        if (line.rfind("CapEff:", 0) != 0) continue;
        try {
            const unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
            return (caps >> kCapKill) & 1ULL;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool EnableDebugPrivilegeInToken() {
    const bool held = ::geteuid() == 0 || HasEffectiveCapKill();
    // Zero when the privilege is held and 1300 when it is not, so callers judge the result by the
    // last error as they do on Windows.
    SetLastError(held ? 0 : kErrorNotAllAssigned);
    return held;
}

}  // namespace platform
