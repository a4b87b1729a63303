// The installation engine's operations as commands, so that bench/engine.sh can time each
// of them against the tool a user would reach for, in the same run:
//   orvane-bench-engine download-https HOST PATH FILE CA  httplib_down_muti (CA staged first)
//   orvane-bench-engine download-http HOST PATH FILE    httplib_down_http
//   orvane-bench-engine download-announced HOST PATH FILE CA SIZE CRC
//                                                       httplib_down_muti with the install
//                                                       service's announcement (resume
//                                                       record, reserved space, ranges)
//   orvane-bench-engine crc FILE                        FileCrc32
//   orvane-bench-engine zlib-crc FILE                   zlib's crc32 over the same file
//   orvane-bench-engine extract PACKAGE DIR             Extract7zArchive
//   orvane-bench-engine install HOST PATH DIR CA        download + check + extraction, then
//                                                       the peak resident memory in KiB
// Paths are real paths; the system root is $ORVANE_ROOT. Results go to standard error, so
// that the extraction's item lines can be sent to /dev/null with standard output.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "comm/HttpLibDownLoad.h"
#include "install/Extract7z.h"
#include "install/PackageCrc.h"
#include "platform/Paths.h"
#include "platform/SystemRoot.h"
#include "support/TextUtil.h"

namespace {

std::wstring Windows(const char* nativePath) { return platform::FromNativePath(nativePath); }

// The CA of the development server where the download looks for it first.
bool StageCa(const char* caFile) {
    std::ifstream in(caFile, std::ios::binary);
    std::ofstream out(platform::ToNativePath(platform::GetTempDirectory() + L"cacert.pem"), std::ios::binary);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int ZlibCrc(const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return 1;
    std::vector<unsigned char> block(256 * 1024);
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
        crc = crc32(crc, block.data(), static_cast<uInt>(n));
    }
    std::fclose(f);
    std::fprintf(stderr, "%08lx\n", crc);
    return 0;
}

int Crc(const char* file) {
    MakeCrc32Table();
    uint32_t crc = 0;
    if (FileCrc32(Windows(file), &crc) != 0) return 1;
    std::fprintf(stderr, "%08x\n", crc);
    return 0;
}

int Extract(const char* package, const char* dir) {
    return Extract7zArchive(Windows(package).c_str(), Windows(dir).c_str(), nullptr) == 0 ? 0 : 1;
}

int Install(const char* host, const char* path, const char* dir, const char* ca) {
    if (!StageCa(ca)) return 1;
    const std::wstring package = JoinPathW(Windows(dir), L"tmpClient");
    if (httplib_down_muti(host, path, package, nullptr) != 0) return 1;
    MakeCrc32Table();
    uint32_t crc = 0;
    if (FileCrc32(package, &crc) != 0) return 1;
    const int result = Extract7zArchive(package.c_str(), Windows(dir).c_str(), nullptr);
    std::fprintf(stderr, "crc %08x extract %d peak-kib %ld\n", crc, result, PeakResidentKiB());
    return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "download-https" && argc == 6) {
        if (!StageCa(argv[5])) return 1;
        return httplib_down_muti(argv[2], argv[3], Windows(argv[4]), nullptr) == 0 ? 0 : 1;
    }
    if (command == "download-http" && argc == 5) {
        return httplib_down_http(argv[2], argv[3], Windows(argv[4]), nullptr) == 0 ? 0 : 1;
    }
    if (command == "download-announced" && argc == 8) {
        if (!StageCa(argv[5])) return 1;
        const PackageAnnouncement announced{std::string("https://") + argv[2] + argv[3], std::stoll(argv[6]),
                                            std::stoll(argv[7])};
        const std::wstring file = Windows(argv[4]);
        const int result = httplib_down_muti(argv[2], argv[3], file, nullptr, announced);
        DiscardResumeRecord(file);
        return result == 0 ? 0 : 1;
    }
    if (command == "crc" && argc == 3) return Crc(argv[2]);
    if (command == "zlib-crc" && argc == 3) return ZlibCrc(argv[2]);
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    if (command == "install" && argc == 6) return Install(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr, "usage: see the head of bench/engine_bench.cpp\n");
    return 2;
}
