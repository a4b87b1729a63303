/*
 * Console services on POSIX file descriptors. Standard error is descriptor 2. Standard output goes
 * through g_output, which SeparateStandardOutput moves from 1 to a kept duplicate once descriptor
 * 1 points at /dev/null. IsTerminal, TerminalColumns and WriteConsoleText all resolve the stream
 * through Descriptor, so after that move they still reach the front end's real output.
 */
#include "platform/Console.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/SystemRoot.h"
#include "platform/detail/Utf8.h"

namespace platform {
namespace {

std::atomic<int> g_output{1};  // where the front end's own standard output goes

int Descriptor(StandardStream stream) { return stream == StandardStream::Output ? g_output.load() : 2; }

}  // namespace

std::vector<std::wstring> CommandLineArguments(int argc, char** argv) {
    std::vector<std::wstring> args;
    // The loop also stops at a null entry, so an argc larger than argv's entries reads nothing
    // past them.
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
        // A write interrupted before any byte is retried; a short write loops on the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        utf8.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool SeparateStandardOutput() {
    // Already separated: a second call changes nothing.
    if (g_output.load() != 1) return true;
    // Flushes buffered stdout text so it reaches the old output before descriptor 1 is redirected.
    std::fflush(stdout);
    // Takes the lowest free descriptor from 3 up, close-on-exec, so started programs never inherit
    // the kept output.
    const int kept = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (kept < 0) return false;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, 1) < 0) {
        if (null >= 0) close(null);
        close(kept);
        return false;
    }
    close(null);
    g_output.store(kept);
    return true;
}

std::wstring PathFromCommandLine(const std::wstring& argument) {
    return FromNativePath(detail::ToUtf8(argument));
}

std::string EnvironmentHelp() {
    return "\n"
           "ORVANE_ROOT: the directory that holds the emulated Windows system (drive C: in\n"
           "drives/c, the registry in registry/, dialogs.log and shell.log); default\n"
           "$XDG_DATA_HOME/orvane or ~/.local/share/orvane. The day log lies in\n"
           "<ORVANE_ROOT>/drives/c/Users/user/AppData/Local/Temp/.\n";
}

}  // namespace platform
