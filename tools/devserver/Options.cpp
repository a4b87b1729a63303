/*
 * Turns argv into an Options value. ParseOptions sets the defaults taken from the build
 * configuration, then reads the arguments as option–value pairs, sending --fault either to the
 * fault-name table or to the NAME=VALUE parser, and checks the package path last. UsageText lists
 * the same table, so the help always matches the accepted names.
 */
#include "Options.h"

#include <cstdint>
#include <cstdlib>
#include <map>

#include "orvane/BuildConfig.h"

namespace {

// Built once on first use; lookups are exact and case-sensitive, and std::map keeps the names
// sorted, which is the order the usage text lists them in.
const std::map<std::string, Fault>& FaultNames() {
    static const std::map<std::string, Fault> names = {
        {"https-empty", Fault::HttpsEmpty},     {"https-500", Fault::Https500},
        {"https-refused", Fault::HttpsRefused}, {"not-json", Fault::NotJson},
        {"json-crlf", Fault::JsonCrLf},         {"status-line", Fault::StatusLine},
        {"size-zero", Fault::SizeZero},         {"state-zero", Fault::StateZero},
        {"not-success", Fault::NotSuccess},     {"wrong-crc", Fault::WrongCrc},
        {"size-nan", Fault::SizeNotNumber},     {"package-drop", Fault::PackageDrop},
        {"package-slow", Fault::PackageSlow},   {"package-404", Fault::Package404},
        {"answer-huge", Fault::AnswerHuge},     {"no-range", Fault::NoRange},
        {"bad-range", Fault::BadRange},
    };
    return names;
}

// strtol skips leading blanks and takes a sign, but end must reach the terminator, so "80x" fails
// and "+80" gives 80. For "" strtol returns 0 with end already at the terminator, which is why the
// empty test is needed. Port 0 is accepted.
bool ParsePort(const std::string& text, int* port) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
    *port = static_cast<int>(value);
    return true;
}

// Digits only, one to eighteen of them, so stoull can neither throw nor overflow: the largest
// accepted value, 999999999999999999, is below 2^64.
bool ParseCount(const std::string& text, uint64_t* value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::stoull(text);
    return true;
}

// NAME=VALUE faults: drop-at=N[,once|each], throttle=N, latency=MS, change-after=N.
bool ParseValueFault(const std::string& name, const std::string& value, Options* options) {
    uint64_t n = 0;
    // Without a comma the mode defaults to once and substr(0, npos) takes the whole value: "500"
    // gives 500 once and "500,each" gives 500 each, while "500,every" and "0" fail, 0 being the
    // off value.
    if (name == "drop-at") {
        const size_t comma = value.find(',');
        const std::string mode = comma == std::string::npos ? "once" : value.substr(comma + 1);
        if (!ParseCount(value.substr(0, comma), &n) || n == 0 || (mode != "once" && mode != "each")) return false;
        options->dropAt = n;
        options->dropEach = mode == "each";
        return true;
    }
    // The other three need a count above zero too. A known name over its bound (latency 600000 or
    // more, change-after 1000000 or more) reaches the final else and fails like an unknown name;
    // throttle is bounded only by ParseCount.
    if (!ParseCount(value, &n) || n == 0) return false;
    if (name == "throttle") options->throttle = n;
    else if (name == "latency" && n < 600000) options->latencyMs = static_cast<unsigned>(n);
    else if (name == "change-after" && n < 1000000) options->changeAfter = static_cast<unsigned>(n);
    else return false;
    return true;
}

// Joins the certificate directory from the build configuration with the name; an empty directory
// leaves the default path empty.
std::string DefaultCertFile(const char* name) {
    const std::string dir = ORVANE_DEVCA_DIR;
    return dir.empty() ? std::string() : dir + "/" + name;
}

}  // namespace

std::string UsageText() {
    std::string text =
        "usage: orvane-devserver [options]\n"
        "  --bind ADDR         address to listen on (127.0.0.1)\n"
        "  --port-https N      HTTPS port (443)\n"
        "  --port-http N       HTTP port (80)\n"
        "  --package FILE      package file to describe and serve\n"
        "  --version V         package version to announce (1.0.0.0)\n"
        "  --package-path P    URL path of the package (/download/<file name>)\n"
        "  --reports FILE      append every accepted report as a JSON line\n"
        "  --requests FILE     append every request as a JSON line\n"
        "  --secret S          report signing secret (the build's)\n"
        "  --cert FILE --key FILE   TLS certificate and key (the development CA's)\n"
        "  --slow-ms N         total pause of the package-slow fault (2000)\n"
        "  --fault NAME        may be repeated:";
    for (const auto& [name, fault] : FaultNames()) text += " " + name;
    return text +
           "\n"
           "  --fault drop-at=N[,once|each]  cut a package answer after N bytes: only the first\n"
           "                      one (once) or every one that is longer (each)\n"
           "  --fault throttle=N  send every answer body at N bytes per second per connection\n"
           "  --fault latency=MS  wait MS before each answer\n"
           "  --fault change-after=N  serve another file (same size) after N package requests\n";
}

// The build defaults are set before the loop, so a --secret, --cert or --key given on the command
// line replaces them.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    options->secret = ORVANE_REPORT_SECRET;
    options->cert = DefaultCertFile("server.pem");
    options->key = DefaultCertFile("server.key");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            error->clear();
            return false;
        }
        // Every option takes a value and this runs before the option is identified, so a trailing
        // unknown option reports a missing value; --help given in value position is taken as that
        // value.
        if (i + 1 >= argc) {
            *error = "missing value after " + arg;
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--bind") options->bind = value;
        else if (arg == "--port-https" || arg == "--port-http") {
            int* port = arg == "--port-https" ? &options->portHttps : &options->portHttp;
            if (!ParsePort(value, port)) {
                *error = "not a port: " + value;
                return false;
            }
        } else if (arg == "--package") options->package = value;
        else if (arg == "--version") options->version = value;
        else if (arg == "--package-path") options->packagePath = value;
        else if (arg == "--reports") options->reports = value;
        else if (arg == "--requests") options->requests = value;
        else if (arg == "--secret") options->secret = value;
        else if (arg == "--cert") options->cert = value;
        else if (arg == "--key") options->key = value;
        else if (arg == "--slow-ms") options->slowMs = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (arg == "--fault" && value.find('=') != std::string::npos) {
            // A '=' selects a valued fault: "latency=250" splits at the first '=' into the name
            // and "250".
            const size_t eq = value.find('=');
            if (!ParseValueFault(value.substr(0, eq), value.substr(eq + 1), options)) {
                *error = "bad fault: " + value;
                return false;
            }
        } else if (arg == "--fault") {
            const auto it = FaultNames().find(value);
            if (it == FaultNames().end()) {
                *error = "unknown fault: " + value;
                return false;
            }
            options->faults.insert(it->second);
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
    }
    if (!options->packagePath.empty() && options->packagePath[0] != '/') {
        *error = "--package-path must begin with /";
        return false;
    }
    return true;
}
