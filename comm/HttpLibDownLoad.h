#pragma once
// The package download: GET of the package into a file, over HTTPS with the server's
// certificate verified against "cacert.pem", and once more over plain HTTP when the HTTPS
// attempt brought no package (no response, an error status, a body cut short). The body
// goes to the file as it arrives; the package is never held in memory.
//
// With the install service's announcement the download also: reserves the announced size
// on the disk before the first byte, never writes beyond it, keeps a record beside the
// file so that a later run continues a partial package, and fetches a package of 16 MiB or
// more over up to four connections when the server honours Range and one connection alone
// would take more than two seconds. Within an attempt a
// broken transfer continues from its last byte a bounded number of times; one that brings
// less than 60 KiB in a minute counts as broken.
#include <cstdint>
#include <functional>
#include <string>

// Called with the total size (0 when unknown) and the bytes received so far, on the
// caller's thread: once per received piece of the first connection, and every few
// milliseconds while other connections receive. The count never goes backwards. Its
// result is not used.
using DownloadProgressFn = std::function<int(uint64_t total, uint64_t current)>;

// What the install service announced of the package. A size of 0 or less is unknown: the
// download then has no cap, reserves nothing and keeps no record.
struct PackageAnnouncement {
    std::string url;  // the download address as announced
    int64_t size = 0;
    int64_t crc = 0;
};

// Cuts the URL at the first "https://" (anywhere in it), else the first "http://": host is
// what follows up to the first "/" (a ":port" stays part of it), path the rest from that
// "/" (a query stays part of it). A URL without a "/" after the host gets the path "/".
// false, outputs untouched, when neither marker occurs. The marker does not choose the
// protocol: the download always tries HTTPS first.
bool SplitUrl(const std::string& url, std::string& host, std::string& path);

// Results of the download operations:
//   0  the whole package came: status 200 (206 for a range) and every byte of the file
//      (the CRC check decides whether it is the package); also an HTTP attempt with an
//      empty host, which asks nothing and leaves an empty file;
//  -1  the file cannot be opened, its path is empty, its space cannot be reserved, or a
//      write to it failed (a box with the error numbers was shown);
//  -2  no package: no response (connection, handshake, certificate or transfer failed),
//      another status, a body shorter than announced or beyond the announced size, or a
//      transfer that kept breaking.

// HTTPS against the CA bundle in the temporary directory (else beside the executable),
// then HTTP when that gave -2, continuing what HTTPS left; the result is the last one.
int httplib_down_muti(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress, const PackageAnnouncement& announced = {});
// caPath: narrow path of the CA bundle (code page 936). Verification is always on, also
// when the bundle is missing: such an attempt ends without response.
int httplib_down_https(const std::string& host, const std::string& path, const std::wstring& file,
                       const std::string& caPath, const DownloadProgressFn& progress,
                       const PackageAnnouncement& announced = {});
int httplib_down_http(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress, const PackageAnnouncement& announced = {});

// Whether the file is a partial (or whole) package whose record names this announcement,
// so that the download will continue it instead of starting anew.
bool HasResumablePackage(const std::wstring& file, const PackageAnnouncement& announced);
// Removes the record beside the package file (after the CRC check, whatever its result).
void DiscardResumeRecord(const std::wstring& file);
