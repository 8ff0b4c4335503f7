#pragma once
// The adapters network cameras are looked for through: every adapter the
// system reports that is up, Ethernet, has a 6-byte hardware address, an MTU
// of at least 1500 and an IPv4 unicast address, with the first such address.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/packet_driver_records.h"

namespace vandrel::win {

constexpr uint16_t kFamilyIpv4 = 2;
constexpr uint32_t kInterfaceEthernet = 6;
constexpr uint32_t kOperationalUp = 1;
constexpr uint32_t kSmallestMtu = 1500;

// One unicast address of an adapter; `ipv4` (a<<24 | ... | d) only for
// family 2.
struct UnicastAddress {
    uint16_t family = 0;
    uint32_t ipv4 = 0;
};

// What the system reports of one adapter.
struct AdapterFacts {
    std::vector<UnicastAddress> unicast;
    uint32_t mtu = 0;
    uint32_t hardwareLength = 0;
    uint8_t hardware[8] = {};
    uint32_t interfaceType = 0;
    uint32_t operationalStatus = 0;
    uint32_t interfaceIndex = 0;
    std::string name;
};

// One usable adapter.
struct AdapterRecord {
    uint32_t ipv4 = 0;  // port 0
    MacAddress mac{};
    uint32_t interfaceIndex = 0;
    uint32_t mtu = 0;
    std::string name;
};

// The usable adapters in the system's order; logs "enum_adapter: <count>".
std::vector<AdapterRecord> UsableAdapters(const std::vector<AdapterFacts>& adapters);

// The adapter query's answer: 0, 111 (the buffer too small, `*size` set to
// what it needs) or another error.
using AdapterQueryCall = std::function<ULONG(void* buffer, ULONG* size)>;
constexpr ULONG kErrorBufferOverflow = 111;
constexpr ULONG kAdapterBufferStart = 28160;
constexpr ULONG kAdapterBufferMargin = 1760;
constexpr int kAdapterQueryAttempts = 8;

// Asks into 28160 bytes; while the answer is 111 grows the buffer to what
// the query asked for plus 1760 and asks again. Empty on any other failure,
// or when the eighth ask still finds the buffer too small.
std::optional<std::vector<uint64_t>> QueryAdapterBuffer(const AdapterQueryCall& query);

}  // namespace vandrel::win
