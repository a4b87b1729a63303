// The development server's listening loops end on a stop request whenever it comes.
#include <gtest/gtest.h>

#include "platform/detail/HttpLib.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "support/NetNamespace.h"
#include "tools/devserver/Listening.h"

namespace {

constexpr auto kGrace = std::chrono::milliseconds(800);

class DevServerListeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        server_.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
    }

    httplib::Server server_;
    int port_ = 0;
};

// The stop arrives before the loop has begun: the library alone would drop it.
TEST_F(DevServerListeningTest, AStopBeforeTheLoopBeginsIsKept) {
    volatile std::sig_atomic_t stop = 1;
    EXPECT_TRUE(ServeUntilStopped({&server_}, stop, kGrace));
    EXPECT_FALSE(server_.is_running());
}

TEST_F(DevServerListeningTest, AStopWhileServingEndsTheLoop) {
    volatile std::sig_atomic_t stop = 0;
    bool ended = false;
    std::thread serve([&] { ended = ServeUntilStopped({&server_}, stop, kGrace); });
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    auto res = client.Get("/ping");
    stop = 1;
    serve.join();
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "pong");
    EXPECT_TRUE(ended);
}

}  // namespace
