#pragma once
// The package download: GET of the package into a file, over HTTPS with the server's
// certificate verified against "cacert.pem", and once more over plain HTTP when the HTTPS
// attempt brought no package (no response, an error status, a body cut short). The body
// goes to the file chunk by chunk as it arrives; the package is never held in memory.
// Time-out 300 seconds per attempt.
#include <cstdint>
#include <functional>
#include <string>

// Called once per received chunk with the total size (0 when unknown) and the bytes
// received so far; its result is not used.
using DownloadProgressFn = std::function<int(uint64_t total, uint64_t current)>;

// Cuts the URL at the first "https://" (anywhere in it), else the first "http://": host is
// what follows up to the first "/" (a ":port" stays part of it), path the rest from that
// "/" (a query stays part of it). A URL without a "/" after the host gets the path "/".
// false, outputs untouched, when neither marker occurs. The marker does not choose the
// protocol: the download always tries HTTPS first.
bool SplitUrl(const std::string& url, std::string& host, std::string& path);

// Results of the download operations:
//   0  the whole package came: status 200 and a body as long as its Content-Length (the
//      CRC check decides whether it is the package); also an HTTP attempt with an empty
//      host, which asks nothing;
//  -1  the file cannot be opened, its path is empty, or a write to it failed or came short;
//  -2  no package: no response (connection, handshake, certificate or transfer failed),
//      another status than 200, or a body shorter than announced.

// HTTPS against the CA bundle in the temporary directory (else beside the executable),
// then HTTP when that gave -2; the result is that of the last attempt.
int httplib_down_muti(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress);
// caPath: narrow path of the CA bundle (code page 936). Verification is always on, also
// when the bundle is missing: such an attempt ends without response.
int httplib_down_https(const std::string& host, const std::string& path, const std::wstring& file,
                       const std::string& caPath, const DownloadProgressFn& progress);
int httplib_down_http(const std::string& host, const std::string& path, const std::wstring& file,
                      const DownloadProgressFn& progress);
