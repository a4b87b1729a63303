#pragma once
// A private network for one test process: the calling thread (and every thread and child
// process it starts afterwards) moves into a new network namespace whose only interface,
// "lo", is brought up. Servers there may bind the fixed ports 443 and 80 without meeting
// another test. As root a plain network namespace is made; otherwise a user namespace
// with one too, where that is allowed.
#include <string>

namespace testing_support {

// true when the calling thread is in a private network (a second call does nothing).
// false with the reason when neither kind of namespace can be made.
bool EnterPrivateNetwork(std::string* why);

}  // namespace testing_support

// Skips the current test when no private network can be had.
#define ORVANE_REQUIRE_PRIVATE_NETWORK()                                          \
    do {                                                                          \
        std::string orvane_net_why_;                                              \
        if (!::testing_support::EnterPrivateNetwork(&orvane_net_why_))            \
            GTEST_SKIP() << "no private network namespace: " << orvane_net_why_;  \
    } while (0)
