#include "platform/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/detail/Utf8.h"

namespace platform {
namespace {

int Descriptor(StandardStream stream) { return stream == StandardStream::Output ? 1 : 2; }

}  // namespace

std::vector<std::wstring> CommandLineArguments(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        args.push_back(detail::FromUtf8(argv[i]));
    }
    return args;
}

bool IsTerminal(StandardStream stream) { return isatty(Descriptor(stream)) == 1; }

int TerminalColumns(StandardStream stream) {
    winsize size{};
    if (!IsTerminal(stream) || ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool WriteConsoleText(StandardStream stream, std::string_view utf8) {
    const int fd = Descriptor(stream);
    while (!utf8.empty()) {
        const ssize_t written = write(fd, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        utf8.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace platform
