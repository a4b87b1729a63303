// The reader of the install service's answer. Only the text after the last CR LF counts, so
// a line put before the answer never changes how it reads; an accepted answer yields the
// same package both times.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRoot.h"
#include "comm/HttpInstallInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string response(reinterpret_cast<const char*>(data), size);
    PackageInfo package;
    const InstallAnswer answer = ReadInstallAnswer(response, &package);

    PackageInfo again;
    if (ReadInstallAnswer("HTTP/1.1 200 OK\r\n" + response, &again) != answer) {
        fuzzing::Fail("a line before the answer changes nothing");
    }
    if (answer == InstallAnswer::Accepted &&
        (again.version != package.version || again.downUrl != package.downUrl || again.size != package.size ||
         again.crc != package.crc)) {
        fuzzing::Fail("an accepted answer gives one package");
    }
    return 0;
}
