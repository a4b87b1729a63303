/*
 * Gathers the machine's identity for reports: a run identifier built from a random UUID, the
 * host's IPv4 address, and the MAC that hardware-address resolution finds for the lowest local
 * adapter address. A step that fails leaves only its own field empty; collection as a whole never
 * fails.
 */
#include "comm/MachineIdentity.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/NetIdentity.h"
#include "support/TextUtil.h"

// The set drops duplicate addresses and keeps them in ascending text order.
std::set<std::wstring> GetLocalIpAddresses() {
    std::vector<platform::AdapterAddress> adapters;
    if (!platform::ListAdapterAddresses(&adapters)) return {};
    std::set<std::wstring> addresses;
    for (const platform::AdapterAddress& a : adapters) {
        if (a.type == platform::AdapterType::Ethernet || a.type == platform::AdapterType::Wireless) {
            addresses.insert(NarrowToWide(a.address));
        }
    }
    // The placeholder addresses are erased after the set is filled, so an adapter reporting them
    // contributes nothing.
    addresses.erase(L"0.0.0.0");
    addresses.erase(L"127.0.0.1");
    return addresses;
}

std::wstring FormatMac(const uint8_t mac[6]) {
    return FormatW(L"%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

std::wstring GetMacByArp(const std::string& address) {
    if (address.empty()) return {};
    // At most 31 characters are passed to the resolver.
    const std::string bounded = address.substr(0, 31);
    uint8_t mac[6] = {};
    if (!platform::ResolveHardwareAddress(bounded, mac)) return {};
    return ToUpperW(FormatMac(mac));
}

bool GetHostIp(char out[16]) {
    std::string address;
    // Anything longer than 15 characters is rejected, so the text plus its terminator fits the
    // 16-byte buffer.
    if (!platform::GetHostIpv4(&address) || address.size() > 15) return false;
    std::memcpy(out, address.c_str(), address.size() + 1);
    return true;
}

bool CreateRunId(std::wstring& out) {
    platform::Uuid uuid;
    if (!platform::CreateRandomUuid(&uuid)) {
        out.clear();
        return false;
    }
    // The first four bytes of the last field, read as one little-endian number.
    const uint32_t tail = uint32_t{uuid.data4[0]} | (uint32_t{uuid.data4[1]} << 8) |
                          (uint32_t{uuid.data4[2]} << 16) | (uint32_t{uuid.data4[3]} << 24);
    // data2 and data3 are 16-bit values widened and printed with eight digits, so each carries
    // four leading zeros; for example, data2 0x1a2b prints as "00001a2b".
    out = FormatW(L"%08x%08x%08x%08x", uuid.data1, static_cast<uint32_t>(uuid.data2),
                  static_cast<uint32_t>(uuid.data3), tail);
    return true;
}

MachineIdentity CollectMachineIdentity() {
    MachineIdentity identity;
    std::wstring runId;
    CreateRunId(runId);
    identity.runId = WideToNarrow(runId);

    char ip[16] = {};
    GetHostIp(ip);
    identity.ipText = ip;

    const std::set<std::wstring> addresses = GetLocalIpAddresses();
    // begin() is the address that sorts first as text.
    if (!addresses.empty()) identity.macText = WideToNarrow(GetMacByArp(WideToNarrow(*addresses.begin())));
    return identity;
}
