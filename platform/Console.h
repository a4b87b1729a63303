#pragma once
// The console of a command-line front end: its arguments as wide text, whether a standard
// stream is a terminal and how wide it is, and writing UTF-8 text to a stream.
// Windows: the wide command line, GetConsoleMode / GetConsoleScreenBufferInfo, WriteConsoleW
// on a console (UTF-8 bytes to a redirected stream).
// POSIX: arguments are UTF-8 (bytes that are not stay as they are, see detail/Utf8.h),
// isatty and TIOCGWINSZ, write(2).
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class StandardStream { Output, Error };

// The program's arguments after its name.
std::vector<std::wstring> CommandLineArguments(int argc, char** argv);

bool IsTerminal(StandardStream stream);
// Columns of the terminal behind the stream; 0 when it is none or does not say.
int TerminalColumns(StandardStream stream);

// Writes the whole text; false when the stream is closed or a write failed.
bool WriteConsoleText(StandardStream stream, std::string_view utf8);

// Keeps the standard output for WriteConsoleText alone and points the process's standard
// output at the null device, so that what other parts print there (the decoder's listing,
// log lines) and what started programs inherit never mixes into the front end's output.
// false (nothing changed) when it cannot be done.
bool SeparateStandardOutput();

// A path given on the command line, as the other services of this layer take it.
// POSIX: a real path (absolute ones become Z:\...; relative ones stay relative).
std::wstring PathFromCommandLine(const std::wstring& argument);

// Lines for a front end's --help on where this platform keeps the installer's world
// (POSIX: ORVANE_ROOT and the day log's directory under it); ends in a line break or is
// empty.
std::string EnvironmentHelp();

}  // namespace platform
