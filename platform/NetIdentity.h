#pragma once
// What the machine tells about its network and a fresh UUID (IP helper, Winsock and RPC on
// Windows). POSIX: getifaddrs for the adapters (Ethernet: hardware type ARPHRD_ETHER,
// wireless: answers the wireless-extension query), the neighbour table /proc/net/arp,
// the host name resolved through getaddrinfo, and 16 random bytes for the UUID.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class AdapterType { Ethernet = 6, Wireless = 71, Other = 1 };

struct AdapterAddress {
    AdapterType type = AdapterType::Other;
    std::string address;  // dotted-decimal IPv4
};

// Every IPv4 address of every adapter, in adapter order. false when the adapters cannot
// be listed.
bool ListAdapterAddresses(std::vector<AdapterAddress>* out);

// The hardware address that answers for an IPv4 address (SendARP): the local adapter's
// own when it holds the address, else the neighbour table's entry. false when unknown.
bool ResolveHardwareAddress(const std::string& ipv4, uint8_t mac[6]);

// The first IPv4 address the host's own name resolves to, dotted-decimal. false on failure.
bool GetHostIpv4(std::string* out);

struct Uuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
// A random (version 4) UUID. false when no randomness was available.
bool CreateRandomUuid(Uuid* out);

}  // namespace platform
