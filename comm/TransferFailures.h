#pragma once
// Why the service requests and downloads of this process failed, in plain words, kept for
// a front end that tells a person more than the installer's own text ("https下载客户端失败"
// does not say that the server answered 404). The windows do not read it.
#include <string>
#include <vector>

#include "platform/detail/HttpLib.h"

enum class TransferFailureKind {
    Connection,   // no connection: refused, unreachable, or the name is unknown
    Timeout,      // no answer in time
    Tls,          // the TLS handshake failed
    Certificate,  // the server's certificate was not trusted
    Status,       // an answer, but not 200
    CutShort,     // the body ended before its Content-Length, or the transfer broke off
    Other,
};

struct TransferFailure {
    TransferFailureKind kind = TransferFailureKind::Other;
    std::string path;  // of the request ("/pc/UpdateRequest"), to tell the requests apart
    std::string text;  // "https://127.0.0.1:443/pc/UpdateRequest: no connection (...)"
};

// scheme "https" or "http"; what: the failure in plain words.
void NoteTransferFailure(TransferFailureKind kind, const char* scheme, const std::string& host, int port,
                         const std::string& path, const std::string& what);
// A failed httplib call in plain words.
void NoteTransferFailure(httplib::Error error, const char* scheme, const std::string& host, int port,
                         const std::string& path);
// The failures noted since the last call, oldest first; the list is empty afterwards.
std::vector<TransferFailure> TakeTransferFailures();
