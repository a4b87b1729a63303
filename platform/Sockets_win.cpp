#include "platform/Sockets.h"

namespace platform {

void PrepareSockets() {}

}  // namespace platform
