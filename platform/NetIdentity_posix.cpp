/*
 * Answers the network and UUID queries from Linux sources. Adapter type comes from two passes over
 * one getifaddrs list: ReadLinks collects each interface's AF_PACKET entry by name, then the
 * AF_INET entries are matched to it by interface name. Hardware lookup tries local adapters before
 * the neighbour table. Every getifaddrs and getaddrinfo list is freed after use.
 */
#include "platform/NetIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace platform {
namespace {

// SIOCGIWNAME of <linux/wireless.h>, which cannot be included beside <net/if.h>. Only
// wireless drivers answer it; the answer fits in an ifreq.
constexpr unsigned long kGetWirelessName = 0x8B01;

// Opens a temporary datagram socket only to ask the ioctl. Any failure, including no socket,
// counts as not wireless.
bool IsWireless(const char* name) {
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) return false;
    ifreq request{};
    // Copying at most IFNAMSIZ-1 characters into the zero-filled request keeps the name
    // terminated.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    const bool wireless = ioctl(sock, kGetWirelessName, &request) == 0;
    close(sock);
    return wireless;
}

// hasMac is set only for 6-byte link addresses, so other address sizes leave mac unused.
struct LinkInfo {
    unsigned short hardwareType = 0;
    uint8_t mac[6] = {};
    bool hasMac = false;
};

// Hardware type and address of every interface, by name.
std::map<std::string, LinkInfo> ReadLinks(const ifaddrs* list) {
    std::map<std::string, LinkInfo> links;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // Only AF_PACKET entries carry the link layer's hardware type and address.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        LinkInfo& info = links[it->ifa_name];
        info.hardwareType = ll->sll_hatype;
        if (ll->sll_halen == 6) {
            std::memcpy(info.mac, ll->sll_addr, 6);
            info.hasMac = true;
        }
    }
    return links;
}

std::string Ipv4Text(const sockaddr* addr) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

bool ParseMac(const std::string& text, uint8_t mac[6]) {
    unsigned v[6];
    if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return false;
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
    return true;
}

// /proc/net/arp: "IP address  HW type  Flags  HW address  Mask  Device"; flags 0 is incomplete.
bool LookUpNeighbour(const std::string& ipv4, uint8_t mac[6]) {
    std::ifstream table("/proc/net/arp");
    std::string line;
    // Discards the column header line.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string ip, type, flags, hw;
        if (!(fields >> ip >> type >> flags >> hw) || ip != ipv4) continue;
        // Flags are hex text, so "0x0" parses to 0 and marks an incomplete entry.
        if (std::strtoul(flags.c_str(), nullptr, 16) == 0) continue;
        // The first complete row for the address decides. An all-zero address counts as unknown.
        return ParseMac(hw, mac) && (mac[0] | mac[1] | mac[2] | mac[3] | mac[4] | mac[5]) != 0;
    }
    return false;
}

}  // namespace

bool ListAdapterAddresses(std::vector<AdapterAddress>* out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const std::map<std::string, LinkInfo> links = ReadLinks(list);
    // Emits one entry per IPv4 address, so an interface with two addresses appears twice.
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        AdapterAddress entry;
        entry.address = Ipv4Text(it->ifa_addr);
        const auto link = links.find(it->ifa_name);
        // Wireless interfaces also report ARPHRD_ETHER, so the wireless query is asked first.
        if (IsWireless(it->ifa_name)) entry.type = AdapterType::Wireless;
        else if (link != links.end() && link->second.hardwareType == ARPHRD_ETHER) entry.type = AdapterType::Ethernet;
        out->push_back(entry);
    }
    freeifaddrs(list);
    return true;
}

bool ResolveHardwareAddress(const std::string& ipv4, uint8_t mac[6]) {
    in_addr wanted{};
    // Text that is not a valid dotted IPv4 address fails before any adapter is read.
    if (inet_pton(AF_INET, ipv4.c_str(), &wanted) != 1) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        const std::map<std::string, LinkInfo> links = ReadLinks(list);
        bool found = false;
        for (const ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
            if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
            if (reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr != wanted.s_addr) continue;
            const auto link = links.find(it->ifa_name);
            if (link != links.end() && link->second.hasMac) {
                std::memcpy(mac, link->second.mac, 6);
                found = true;
            }
        }
        freeifaddrs(list);
        // When getifaddrs fails or no local adapter with a MAC holds the address, the neighbour
        // table is asked.
        if (found) return true;
    }
    return LookUpNeighbour(ipv4, mac);
}

bool GetHostIpv4(std::string* out) {
    char name[256] = {};
    // Passing size-1 into a zero-filled buffer keeps the name terminated even if truncated.
    if (gethostname(name, sizeof name - 1) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr) return false;
    *out = Ipv4Text(result->ai_addr);
    freeaddrinfo(result);
    return !out->empty();
}

bool CreateRandomUuid(Uuid* out) {
    uint8_t bytes[16];
    size_t got = 0;
    // getrandom can return fewer bytes than asked. The loop retries after EINTR and fails on any
    // other error or a zero return.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    // Example: 0xA7 becomes (0x07)|0x40 = 0x47, so the UUID text shows version 4. The next line
    // turns 0xD2 into 0x92.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10
    // Bytes 12 34 56 78 give data1 0x12345678, most significant first.
    out->data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    out->data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    out->data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out->data4, bytes + 8, 8);
    return true;
}

}  // namespace platform
