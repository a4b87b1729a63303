// Machine identity on a network of the test's own making: veth adapters in a private
// network namespace.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "comm/MachineIdentity.h"
#include "support/Command.h"
#include "support/NetNamespace.h"
#include "support/TestRoot.h"

namespace {

class MachineIdentityNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        // Every candidate that exists overwrites ip_, so the last one found in this order wins; if
        // none exists, ip_ stays empty and the test is skipped.
        for (const char* candidate : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
            if (std::filesystem::exists(candidate)) ip_ = candidate;
        }
        if (ip_.empty()) GTEST_SKIP() << "no ip command";
    }

    // Puts the ip binary in front of the arguments and sends its output to ip-output.txt under the
    // test root, so a skip message can show why the kernel refused. Returns true only for exit
    // status 0.
    bool Ip(std::vector<std::string> args) {
        args.insert(args.begin(), ip_);
        return testing_support::RunCommand(args, root_.path() + "/ip-output.txt") == 0;
    }

    // One end of a veth pair with an address and a hardware address; false when the
    // kernel does not allow it here.
    bool AddAdapter(const std::string& name, const std::string& address, const std::string& mac) {
        // The steps are chained with &&, so the first failing one stops the rest. The peer end
        // gets the name plus "p" (eth7 gives eth7p), and the address is given a /24 prefix.
        return Ip({"link", "add", name, "type", "veth", "peer", "name", name + "p"}) &&
               Ip({"link", "set", name, "address", mac}) && Ip({"addr", "add", address + "/24", "dev", name}) &&
               Ip({"link", "set", name, "up"});
    }

    testing_support::ScopedSystemRoot root_;
    std::string ip_;
};

TEST_F(MachineIdentityNetwork, OnlyLoopbackGivesNoAddressAndNoMac) {
    // No adapters are added here, so only loopback is present: no local address is reported and
    // the identity's MAC text is empty.
    EXPECT_TRUE(GetLocalIpAddresses().empty());
    EXPECT_EQ(CollectMachineIdentity().macText, "");
}

TEST_F(MachineIdentityNetwork, MacOfTheAdapterWhoseAddressSortsFirst) {
    if (!AddAdapter("eth7", "192.168.1.5", "02:00:00:00:00:05") || !AddAdapter("eth8", "10.0.0.7", "02:aa:bb:cc:dd:07")) {
        GTEST_SKIP() << "cannot create veth adapters: " << testing_support::ReadFileBytes(root_.path() + "/ip-output.txt");
    }
    EXPECT_EQ(GetLocalIpAddresses(), (std::set<std::wstring>{L"10.0.0.7", L"192.168.1.5"}));
    EXPECT_EQ(GetMacByArp("192.168.1.5"), L"02:00:00:00:00:05");
    EXPECT_EQ(CollectMachineIdentity().macText, "02:AA:BB:CC:DD:07");
}

TEST_F(MachineIdentityNetwork, NeighbourTableAnswersForOtherAddresses) {
    if (!AddAdapter("eth7", "10.0.0.7", "02:00:00:00:00:07") ||
        !Ip({"neigh", "add", "10.0.0.9", "lladdr", "02:00:00:00:0a:09", "dev", "eth7", "nud", "permanent"})) {
        GTEST_SKIP() << "cannot set up the neighbour: " << testing_support::ReadFileBytes(root_.path() + "/ip-output.txt");
    }
    EXPECT_EQ(GetMacByArp("10.0.0.9"), L"02:00:00:00:0A:09");
    EXPECT_EQ(GetMacByArp("10.0.0.10"), L"");
}

}  // namespace
