// orvane-devserver: every outside service of the installer on one address, HTTPS and HTTP.
// Stops on SIGTERM or SIGINT.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <httplib.h>

#include "Listening.h"
#include "Options.h"
#include "Services.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

extern "C" void OnStopSignal(int) { gStop = 1; }

bool Listen(httplib::Server& server, const Options& options, int port, const char* scheme) {
    // The library's default also shares the port with other listeners (SO_REUSEPORT); a
    // second server must fail instead of taking half of the connections.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    errno = 0;
    if (!server.bind_to_port(options.bind, port)) {
        std::fprintf(stderr, "orvane-devserver: cannot listen on %s:%d (%s): %s\n", options.bind.c_str(),
                     port, scheme, errno != 0 ? std::strerror(errno) : "bind failed");
        return false;
    }
    std::printf("orvane-devserver: listening on %s://%s:%d\n", scheme, options.bind.c_str(), port);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(error.empty() ? stdout : stderr, "%s%s%s", error.empty() ? "" : "orvane-devserver: ",
                     error.empty() ? "" : (error + "\n").c_str(), UsageText().c_str());
        return error.empty() ? 0 : 2;
    }
    DevServices services(options);
    if (!services.Prepare(&error)) {
        std::fprintf(stderr, "orvane-devserver: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<httplib::SSLServer> https;
    if (!options.Has(Fault::HttpsRefused)) {
        https = std::make_unique<httplib::SSLServer>(options.cert.c_str(), options.key.c_str());
        if (!https->is_valid()) {
            std::fprintf(stderr, "orvane-devserver: cannot load the certificate %s and key %s\n",
                         options.cert.c_str(), options.key.c_str());
            return 1;
        }
        services.Register(*https, true);
    }
    httplib::Server http;
    services.Register(http, false);

    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    if (https && !Listen(*https, options, options.portHttps, "https")) return 1;
    if (!Listen(http, options, options.portHttp, "http")) return 1;
    if (!services.PackagePath().empty() && !options.package.empty()) {
        std::printf("orvane-devserver: package %s at %s\n", options.package.c_str(),
                    services.PackagePath().c_str());
    }
    std::printf("orvane-devserver: ready\n");
    std::fflush(stdout);

    std::vector<httplib::Server*> servers = {&http};
    if (https) servers.insert(servers.begin(), https.get());
    // A transfer still running after the grace time (a slow package) does not hold the end.
    const bool ended = ServeUntilStopped(servers, gStop, std::chrono::milliseconds(800));
    std::printf("orvane-devserver: stopped\n");
    std::fflush(stdout);
    if (!ended) std::_Exit(0);
    return 0;
}
