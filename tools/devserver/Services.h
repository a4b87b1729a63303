#pragma once
// The outside services the installer talks to, played on one address: the install
// service, the user agreement page, the reporting service and the package host.
#include <atomic>
#include <string>

#include "Options.h"
#include "PackageFile.h"
#include "Records.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class DevServices {
public:
    explicit DevServices(const Options& options) : options_(options) {}

    // Loads the package and opens the record files.
    bool Prepare(std::string* error);
    // Installs every route on a server; https tells which listener it is.
    void Register(httplib::Server& server, bool https);

    std::string PackagePath() const;
    std::string InstallAnswer() const;  // the body of /pc/UpdateRequest without faults

private:
    void Record(const httplib::Request& req, bool https);
    bool AnswerHttpsFault(httplib::Response& res, bool https) const;
    void HandleInstallInfo(const httplib::Request& req, httplib::Response& res, bool https);
    void HandleReport(const httplib::Request& req, httplib::Response& res, bool https);
    void HandlePackage(const httplib::Request& req, httplib::Response& res, bool https);
    void HandleAgreement(const httplib::Request& req, httplib::Response& res, bool https);
    // An answer body, sent at the throttle fault's pace when it is set.
    void Answer(httplib::Response& res, const std::string& body, const char* type) const;
    SendPlan PlanPackageAnswer(bool* other);

    const Options& options_;
    PackageFile package_;
    bool havePackage_ = false;
    JsonLines reports_;
    JsonLines requests_;
    std::atomic<unsigned> packageRequests_{0};
    std::atomic<bool> cutOnce_{false};
};

// Upper-case hexadecimal MD5 of the text a report is signed with.
std::string ExpectedReportSign(const std::string& secret, const std::string& body);
