#include "comm/TransferFailures.h"

#include <mutex>

namespace {

// Enough for the attempts of one step; a long run of failures keeps its first ones.
constexpr size_t kKept = 16;

std::mutex g_lock;
std::vector<TransferFailure> g_failures;

// Both certificate errors map to Certificate, and read and write errors to CutShort; every other
// error, cancellation included, maps to Other. Status is never produced here, only through the
// overload that takes a kind.
TransferFailureKind KindOf(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection: return TransferFailureKind::Connection;
        case httplib::Error::ConnectionTimeout: return TransferFailureKind::Timeout;
        case httplib::Error::SSLConnection: return TransferFailureKind::Tls;
        case httplib::Error::SSLLoadingCerts:
        case httplib::Error::SSLServerVerification: return TransferFailureKind::Certificate;
        case httplib::Error::Read:
        case httplib::Error::Write: return TransferFailureKind::CutShort;
        default: return TransferFailureKind::Other;
    }
}

std::string Words(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection: return "no connection (refused, unreachable or unknown host)";
        case httplib::Error::ConnectionTimeout: return "no connection in time";
        case httplib::Error::SSLConnection: return "the TLS handshake failed";
        case httplib::Error::SSLLoadingCerts: return "the trusted certificates could not be loaded";
        case httplib::Error::SSLServerVerification: return "the server's certificate is not trusted";
        case httplib::Error::Read: return "the connection broke off while reading (or no answer in time)";
        case httplib::Error::Write: return "the connection broke off while sending";
        case httplib::Error::Canceled: return "the transfer was stopped";
        // Errors without their own sentence keep the library's error name in the text.
        default: return "the request failed (" + httplib::to_string(error) + ")";
    }
}

}  // namespace

void NoteTransferFailure(TransferFailureKind kind, const char* scheme, const std::string& host, int port,
                         const std::string& path, const std::string& what) {
    // The port always shows: "refused by 127.0.0.1" alone would not say which service.
    const std::string where = std::string(scheme) + "://" + host + ":" + std::to_string(port) + path;
    std::lock_guard<std::mutex> guard(g_lock);
    // Once kKept entries are held, further failures are dropped until TakeTransferFailures empties
    // the list.
    if (g_failures.size() < kKept) g_failures.push_back({kind, path, where + ": " + what});
}

void NoteTransferFailure(httplib::Error error, const char* scheme, const std::string& host, int port,
                         const std::string& path) {
    NoteTransferFailure(KindOf(error), scheme, host, port, path, Words(error));
}

std::vector<TransferFailure> TakeTransferFailures() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<TransferFailure> taken;
    // Swapping leaves the shared list empty for the next failures.
    taken.swap(g_failures);
    return taken;
}
