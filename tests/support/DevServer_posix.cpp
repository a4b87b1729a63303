/*
 * Runs the development server as a forked child and reads back the files it writes. Launch forks
 * and execs the server with --reports and --requests paths inside the directory. Start also polls
 * the output file for the ready line. Stop, which the destructor also calls, ends the server with
 * SIGTERM and then SIGKILL. Reports and Requests parse the JSON-lines files, one object per
 * non-empty line, and request bodies are hex-decoded.
 */
#include "DevServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestRoot.h"

namespace testing_support {
namespace {

// Start gives the server 15 s to print its ready line; Stop waits 5 s after SIGTERM before sending
// SIGKILL.
constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Blank lines are skipped, and a missing file gives no lines.
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Json::Value ParseLine(const std::string& line) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(line);
    // The parse result and errors are not checked; fields of a line that failed read back as
    // empty.
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    // Two hex digits make one byte, and an odd last digit is ignored: "41420" gives "AB".
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Child side of the fork: only system calls until exec.
[[noreturn]] void ExecServer(const std::vector<char*>& argv, const char* outputPath, pid_t parent) {
    // The server gets SIGTERM if the test process dies; the getppid check covers a parent that
    // died before prctl took effect, when that signal would never come.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // The child truncates the file itself, which is why Launch removes it before forking.
    const int out = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        // Names are compared case-insensitively, length first, and the first matching header wins.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return {};
}

DevServer::DevServer(std::string directory)
    : directory_(std::move(directory)),
      reportsPath_(directory_ + "/devserver-reports.jsonl"),
      requestsPath_(directory_ + "/devserver-requests.jsonl"),
      outputPath_(directory_ + "/devserver-output.txt") {}

DevServer::~DevServer() { Stop(); }

// ORVANE_BINARY_DIR is a string macro joined to the suffix at compile time.
std::string DevServer::ExecutablePath() { return ORVANE_BINARY_DIR "/bin/orvane-devserver"; }

bool DevServer::Launch(const std::vector<std::string>& args) {
    // A server that is already running is left as it is and the new args are ignored; Start
    // behaves the same way.
    if (pid_ > 0) return true;
    std::vector<std::string> all = {ExecutablePath(), "--reports", reportsPath_, "--requests", requestsPath_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The output of an earlier server in this directory goes first: its "ready" line must
    // not be taken for this one's before the child has truncated the file.
    unlink(outputPath_.c_str());
    // The parent's pid is taken before forking so the child can tell whether it was orphaned.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) ExecServer(argv, outputPath_.c_str(), parent);
    pid_ = pid;
    return true;
}

bool DevServer::Start(const std::vector<std::string>& args) {
    if (pid_ > 0) return true;
    if (!Launch(args)) return false;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Output rereads the whole file on each 10 ms poll.
        if (Output().find("orvane-devserver: ready") != std::string::npos) return true;
        int status = 0;
        // A server that exits before it is ready is reaped here, and Output() then holds its
        // reason.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout the server is stopped, so a false result never leaves a child running.
    Stop();
    return false;
}

int DevServer::Stop() {
    if (pid_ <= 0) return -1;
    // neededKill_ reflects only this call.
    neededKill_ = false;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    // waitpid returns 0 while the server still runs; after 5 s the server is killed and reaped
    // with a blocking wait.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            neededKill_ = true;
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    // A server ended by an unhandled SIGTERM or by SIGKILL did not exit normally, so it gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DevServer::Output() const { return ReadFileBytes(outputPath_); }

std::vector<Json::Value> DevServer::Reports() const {
    std::vector<Json::Value> reports;
    for (const std::string& line : ReadLines(reportsPath_)) reports.push_back(ParseLine(line));
    return reports;
}

std::vector<RecordedRequest> DevServer::Requests() const {
    std::vector<RecordedRequest> requests;
    for (const std::string& line : ReadLines(requestsPath_)) {
        const Json::Value v = ParseLine(line);
        RecordedRequest r;
        r.scheme = v["scheme"].asString();
        r.method = v["method"].asString();
        r.path = v["path"].asString();
        r.target = v["target"].asString();
        // Each header is a two-element array of name and value, kept in recorded order with
        // duplicates included.
        for (const Json::Value& pair : v["headers"]) r.headers.emplace_back(pair[0].asString(), pair[1].asString());
        r.body = FromHex(v["bodyHex"].asString());
        requests.push_back(std::move(r));
    }
    return requests;
}

void WriteTestPackage(const std::string& path, size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The seed is mixed into the starting state, and each byte is the top 8 bits of the state
    // after one multiply-add step, so equal seeds and sizes give equal files.
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    WriteFileBytes(path, bytes);
}

}  // namespace testing_support
