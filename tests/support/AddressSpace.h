#pragma once
// How much address space this process holds, to bound what a piece of code reserves, even
// memory it never touches (a 32-bit installer has 2 GB of it in all). Best measured inside
// a ChildProcess, whose peak starts where the parent stood.
#include <cstdint>

namespace testing_support {

struct AddressSpace {
    uint64_t current = 0;  // bytes; 0 where the system does not tell
    uint64_t peak = 0;     // the most it has held so far
};

AddressSpace ReadAddressSpace();

}  // namespace testing_support
