#pragma once
// Command line of orvane-devserver.
#include <cstdint>
#include <set>
#include <string>

enum class Fault {
    HttpsEmpty,     // HTTPS posts: 200 with an empty body
    Https500,       // HTTPS posts: 500 with a body
    HttpsRefused,   // nothing listens for HTTPS
    NotJson,        // install answer is not JSON
    JsonCrLf,       // install answer: JSON followed by CR LF
    StatusLine,     // install answer: a status line, CR LF, then the JSON
    SizeZero,       // "size": "0"
    StateZero,      // "state": "0"
    NotSuccess,     // "isSuccess": false
    WrongCrc,       // "crc" one off the package's CRC-32
    SizeNotNumber,  // "size" is not a decimal number
    PackageDrop,    // package connection closed after half of the bytes
    PackageSlow,    // package sent in pieces with pauses (bounded in total)
    Package404,     // package requests answered with 404
    AnswerHuge,     // install answer: 8 MiB of blanks, CR LF, then the JSON
    NoRange,        // package: Range ignored, always 200 with the whole file
    BadRange,       // package: a range answered from one byte later than asked, and so labelled
};

struct Options {
    std::string bind = "127.0.0.1";
    int portHttps = 443;
    int portHttp = 80;
    std::string package;      // package file served and described; may be empty
    std::string version = "1.0.0.0";
    std::string packagePath;  // URL path of the package; default /download/<file name>
    std::string reports;      // accepted reports, one JSON line each
    std::string requests;     // every request, one JSON line each
    std::string secret;       // report signing secret
    std::string cert, key;    // server certificate and key (PEM)
    unsigned slowMs = 2000;   // total pause of the slow package
    std::set<Fault> faults;
    // Faults with a value (0: off).
    uint64_t dropAt = 0;          // package response cut after this many bytes
    bool dropEach = false;        // ... every such response, not only the first one
    uint64_t throttle = 0;        // bytes per second of every answer body, per connection
    unsigned latencyMs = 0;       // pause before each answer
    unsigned changeAfter = 0;     // package requests after which another file is served

    bool Has(Fault f) const { return faults.count(f) != 0; }
};

// Parses argv; on failure returns false with a message in *error ("" for --help).
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
std::string UsageText();
