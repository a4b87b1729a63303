// The demo client: a stand-in for the real cloud-PC client in the package. When started it
// records its start in "ovClient.started" beside itself (one line: process id, local time
// and arguments) and then runs until it is ended.
#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "support/TextUtil.h"

namespace {

bool RecordStart(int argc, char** argv) {
    const std::wstring self = platform::GetModuleFileName();
    if (self.empty()) return false;
    const platform::LocalTime t = platform::LocalTimeNow();
    std::string line = FormatA("started pid=%u at %04u-%02u-%02u %02u:%02u:%02u", platform::CurrentProcessId(),
                               t.year, t.month, t.day, t.hour, t.minute, t.second);
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    line += "\n";
    platform::File file = platform::File::Open(JoinPathW(ParentPathW(self), L"ovClient.started"),
                                               platform::FileAccess::Write, platform::FileShare::Read,
                                               platform::FileCreate::CreateAlways);
    return file.IsOpen() && file.Write(line.data(), line.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (!RecordStart(argc, argv)) return 1;
    for (;;) platform::SleepMs(60 * 1000);
}
