/*
 * Scans /proc/self/status for the VmSize and VmPeak lines, which are given in KiB, and stores them
 * as bytes; a missing line leaves that field 0.
 */
#include "AddressSpace.h"

#include <fstream>
#include <string>

namespace testing_support {

AddressSpace ReadAddressSpace() {
    AddressSpace space;
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kib = 0;
    while (status >> key) {
        if (key == "VmSize:" && status >> kib) space.current = kib * 1024;
        if (key == "VmPeak:" && status >> kib) space.peak = kib * 1024;
    }
    return space;
}

}  // namespace testing_support
