#pragma once
// The POST every service request goes through: HTTPS on port 443 first, verified against
// the CA bundle "cacert.pem" when one is found, and the same request again over plain
// HTTP on port 80 when the HTTPS attempt brought back no response text. Each attempt has
// its own client and connection; status codes are never looked at. The whole exchange,
// both attempts, ends within 15 seconds however slowly a server answers, and an answer of
// more than 1 MiB is refused unread (the response stays empty).
#include <string>

#include "platform/detail/HttpLib.h"

// HTTPS, then HTTP when the response is still empty ("https turn to http" in the log).
void httplib_request_muti(const std::string& host, const std::string& path,
                          const httplib::Headers& headers, const std::string& body,
                          std::string& response);

// One attempt with the content type "application/json", 5-second connection and read
// time-outs and a 15-second deadline. The response becomes the answer's body, whatever its status; it is left as
// it was when no answer came (no connection, TLS or certificate failure, time-out).
void httplib_request(const std::string& host, const std::string& path,
                     const httplib::Headers& headers, const std::string& body,
                     std::string& response, bool useHttps);

// "cacert.pem" in the temporary directory, else beside the executable: its narrow path
// (code page 936), or empty when neither is a file.
std::string FindCaBundle();
