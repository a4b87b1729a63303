#pragma once
// The machine's identity in every report: the MAC of an adapter, the local IPv4 address
// and a run identifier new at every start.
#include <cstdint>
#include <set>
#include <string>

// IPv4 addresses of the Ethernet and wireless adapters, without 0.0.0.0 and 127.0.0.1,
// in ascending text order; empty when the adapters cannot be listed.
std::set<std::wstring> GetLocalIpAddresses();
// "%02x:%02x:%02x:%02x:%02x:%02x" of the six bytes.
std::wstring FormatMac(const uint8_t mac[6]);
// Upper-case MAC text of the adapter that answers for the address; empty when unknown.
std::wstring GetMacByArp(const std::string& address);
// The first address of the host's own name, dotted-decimal, into a zeroed buffer of 16.
bool GetHostIp(char out[16]);
// 32 lower-case hexadecimal digits of a fresh random UUID; empty and false on failure.
bool CreateRunId(std::wstring& out);

// The three values as the reporter keeps them (narrow text, empty when not obtained).
struct MachineIdentity {
    std::string macText;
    std::string runId;
    std::string ipText;
};
MachineIdentity CollectMachineIdentity();
