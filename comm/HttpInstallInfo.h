#pragma once
// The install-info object: which client package is current (asked of the install
// service) and the channel identity the request carries.
#include <cstdint>
#include <map>
#include <string>

#include <json/value.h>

struct PackageInfo {
    std::wstring version;
    std::wstring downUrl;
    int64_t size = 0;
    int64_t crc = 0;  // a CRC-32 with its top bit set stays positive
};

// One expected member of a JSON object. The declared type is jsoncpp's code: intValue (1),
// stringValue (4) or booleanValue (5); the field of that type takes the member's value.
struct JsonField {
    int type = Json::nullValue;
    int32_t integer = 0;
    std::string text;
    bool flag = false;
};
using JsonFields = std::map<std::string, JsonField>;

// Fills the fields from the members of value, in ascending name order. A missing or null
// member, or one of another type, leaves its field at 0, empty and false; so does an integer
// beyond 32 bits. A value that is neither an object nor null fills nothing.
void ReadJsonFields(Json::Value& value, JsonFields& fields);

// The body of the install-info request (narrow text, code page 936).
std::string BuildUpdateRequestBody(const std::wstring& channel, const std::wstring& epCode);

// How an answer of the install service reads.
enum class InstallAnswer {
    Accepted,    // describes a package; *package holds it
    Unreadable,  // last line not JSON, not an object, "data" not an object, size or crc no number
    NotSuccess,  // "isSuccess" missing, not a boolean, or false
    StateZero,   // "state" is the string "0"
};
// Reads the text after the last CR LF of the response. *package is written only when
// the answer is accepted.
InstallAnswer ReadInstallAnswer(const std::string& response, PackageInfo* package);

class HttpInstallInfo {
public:
    // Created on first use under a lock of its own; never destroyed.
    static HttpInstallInfo* Instance();
    virtual ~HttpInstallInfo() = default;

    // Asks the install service; true when the answer described a package and the package
    // fields were replaced. Blocks for one or two HTTP attempts.
    bool RequestInstallInfo();
    // Deciphers NetLink.dat into NetLink.ini, reads the channel identity, reports it
    // (event 9) and drops it again for a plain installer (InstallType "0").
    void LoadChannelInfo();
    // The one way a service is asked: POST over HTTPS, then HTTP (see HttpLibRequest.h).
    void PostRequest(const char* host, const char* path, const std::map<std::string, std::string>& headers,
                     const char* body, std::string& response);

    PackageInfo package;
    std::wstring channel;
    std::wstring epCode;

private:
    HttpInstallInfo() = default;
};
