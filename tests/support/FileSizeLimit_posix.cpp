#include "FileSizeLimit.h"

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

bool LimitFileSize(uint64_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace testing_support
