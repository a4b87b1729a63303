/*
 * Checks the machine-identity helpers by their outputs alone. It checks the shape and uniqueness
 * of run ids, the colon-separated hex text of a MAC, and the empty ARP result for unusable input.
 * It checks that loopback and unset addresses are left out of the local list, and that the host
 * address either fits its 16-byte buffer or leaves it empty.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "comm/MachineIdentity.h"

namespace {

TEST(MachineIdentity, RunIdIsFreshHexWithZerosWhereTheSixteenBitFieldsAreWidened) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        std::wstring id;
        ASSERT_TRUE(CreateRunId(id));
        ASSERT_EQ(id.size(), 32u);
        for (wchar_t c : id) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << id;
        EXPECT_EQ(id.substr(8, 4), L"0000") << id;   // characters 9 to 12
        EXPECT_EQ(id.substr(16, 4), L"0000") << id;  // characters 17 to 20
        EXPECT_EQ(id[20], L'4') << id;               // version 4 of the third field
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(MachineIdentity, MacTexts) {
    const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(FormatMac(mac), L"00:1a:2b:3c:4d:5e");
    EXPECT_EQ(GetMacByArp(""), L"");
    EXPECT_EQ(GetMacByArp("not an address"), L"");
}

TEST(MachineIdentity, LoopbackAndUnsetAddressesAreNeverListed) {
    const std::set<std::wstring> addresses = GetLocalIpAddresses();
    EXPECT_EQ(addresses.count(L"127.0.0.1"), 0u);
    EXPECT_EQ(addresses.count(L"0.0.0.0"), 0u);
}

TEST(MachineIdentity, HostIpFitsItsBuffer) {
    char ip[16] = {};
    if (GetHostIp(ip)) {
        EXPECT_GT(std::string(ip).size(), 6u);
        EXPECT_LE(std::string(ip).size(), 15u);
    } else {
        EXPECT_EQ(std::string(ip), "");
    }
}

}  // namespace
