/*
 * Accepts debug text and discards it, so callers need no platform check.
 */
#include "platform/DebugOutput.h"

namespace platform {

void WriteDebugOutput(const std::wstring&) {}

}  // namespace platform
