/*
 * Answers the same network and UUID queries through the IP helper, Winsock and RPC.
 * ListAdapterAddresses walks the adapter list that ReadAdapters buffers, and
 * ResolveHardwareAddress relies on SendARP. GetHostIpv4 starts Winsock before resolving the host
 * name, and CreateRandomUuid copies the fields of UuidCreate's result.
 */
#include "platform/NetIdentity.h"

#include <cstring>

#include "platform/detail/Win32.h"
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <rpc.h>

namespace platform {
namespace {

// The adapter list's size first, then the list with some room for an adapter that
// appeared in between.
// A machine without adapters has an empty list, not an unreadable one.
bool ReadAdapters(std::vector<unsigned char>* buffer) {
    buffer->clear();
    ULONG size = 0;
    // The null-buffer call only reports the needed size in size. Both overflow and
    // invalid-parameter answers are taken as "size filled in".
    const DWORD first = ::GetAdaptersInfo(nullptr, &size);
    if (first == ERROR_NO_DATA) return true;
    if (first != ERROR_BUFFER_OVERFLOW && first != ERROR_INVALID_PARAMETER) return false;
    size += 512;
    buffer->assign(size, 0);
    return ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer->data()), &size) == ERROR_SUCCESS;
}

AdapterType TypeOf(UINT type) {
    if (type == MIB_IF_TYPE_ETHERNET) return AdapterType::Ethernet;
    if (type == IF_TYPE_IEEE80211) return AdapterType::Wireless;
    return AdapterType::Other;
}

bool StartWinsock() {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

}  // namespace

bool ListAdapterAddresses(std::vector<AdapterAddress>* out) {
    out->clear();
    std::vector<unsigned char> buffer;
    if (!ReadAdapters(&buffer)) return false;
    // An empty buffer means no adapters, so the walk starts at null and returns an empty list with
    // true.
    const auto* first = buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    for (const IP_ADAPTER_INFO* a = first; a != nullptr; a = a->Next) {
        for (const IP_ADDR_STRING* ip = &a->IpAddressList; ip != nullptr; ip = ip->Next) {
            // Skips an adapter's placeholder entry whose address string is empty.
            if (ip->IpAddress.String[0] == '\0') continue;
            out->push_back(AdapterAddress{TypeOf(a->Type), ip->IpAddress.String});
        }
    }
    return true;
}

bool ResolveHardwareAddress(const std::string& ipv4, uint8_t mac[6]) {
    IN_ADDR address{};
    if (ipv4.empty() || ::inet_pton(AF_INET, ipv4.c_str(), &address) != 1) return false;
    // SendARP writes up to length bytes and reports how many it wrote. Fewer than 6 bytes is not a
    // usable MAC.
    ULONG answer[16] = {};  // 64 bytes
    ULONG length = sizeof(answer);
    if (::SendARP(address.S_un.S_addr, 0, answer, &length) != NO_ERROR || length < 6) return false;
    std::memcpy(mac, answer, 6);
    return true;
}

bool GetHostIpv4(std::string* out) {
    if (!StartWinsock()) return false;  // not shut down: other parts use Winsock too
    char name[256] = {};
    // The zero-filled 256-byte buffer holds the name. Any failure returns false without touching
    // out.
    if (::gethostname(name, sizeof(name)) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // Only the first resolved address is converted, and out changes only on success.
    const bool ok = ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr;
    ::freeaddrinfo(found);
    if (ok) *out = text;
    return ok;
}

bool CreateRandomUuid(Uuid* out) {
    UUID uuid{};
    // The integer fields are copied as they are, and Data4's eight bytes are copied unchanged.
    if (::UuidCreate(&uuid) != RPC_S_OK) return false;
    out->data1 = uuid.Data1;
    out->data2 = uuid.Data2;
    out->data3 = uuid.Data3;
    std::memcpy(out->data4, uuid.Data4, sizeof(out->data4));
    return true;
}

}  // namespace platform
