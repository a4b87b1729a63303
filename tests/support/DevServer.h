#pragma once
// The development server (build/bin/orvane-devserver) as a child process of a test.
// Call ORVANE_REQUIRE_PRIVATE_NETWORK() first so that it binds 443 and 80 in the test's own
// network namespace. The server writes its output, the accepted reports and every request
// it saw into files of the given directory; the accessors read them back.
//
//   ORVANE_REQUIRE_PRIVATE_NETWORK();
//   testing_support::ScopedSystemRoot root;
//   testing_support::DevServer server(root.path());
//   ASSERT_TRUE(server.Start({"--package", pkg, "--fault", "https-empty"})) << server.Output();
//   ... server.Requests(), server.Reports() ...
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

namespace testing_support {

struct RecordedRequest {
    std::string scheme;  // "https" or "http"
    std::string method;
    std::string path;
    std::string target;  // path with the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string Header(const std::string& name) const;  // empty when absent (any letter case)
};

class DevServer {
public:
    explicit DevServer(std::string directory);
    ~DevServer();  // stops the server
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the server with the given arguments (plus --reports and --requests) and waits
    // until it listens. false when it exits or does not get ready in time; Output() says why.
    bool Start(const std::vector<std::string>& args = {});
    // Starts the server without waiting for it (a signal may then meet it at any moment).
    bool Launch(const std::vector<std::string>& args = {});
    // SIGTERM, then the exit is awaited (SIGKILL after a few seconds). Returns its exit code.
    int Stop();
    // true when the last Stop() had to end the server with SIGKILL.
    bool NeededKill() const { return neededKill_; }

    std::string Output() const;                 // what the server printed
    std::vector<Json::Value> Reports() const;   // {"scheme", "sign", "fields": [14 texts]}
    std::vector<RecordedRequest> Requests() const;

    const std::string& ReportsPath() const { return reportsPath_; }
    const std::string& RequestsPath() const { return requestsPath_; }
    static std::string ExecutablePath();

private:
    std::string directory_;
    std::string reportsPath_;
    std::string requestsPath_;
    std::string outputPath_;
    int pid_ = -1;
    bool neededKill_ = false;
};

// Writes a file of the given size with varying bytes (a stand-in package).
void WriteTestPackage(const std::string& path, size_t size, unsigned seed = 1);

}  // namespace testing_support
