#pragma once
// Process set-up for network connections. Windows: nothing beyond what the HTTP library
// does itself. POSIX: a write to a connection the other side (or a watchdog) has shut
// fails with an error instead of ending the process (SIGPIPE ignored). Safe to call often.
namespace platform {

void PrepareSockets();

}  // namespace platform
