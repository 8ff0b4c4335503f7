/*
 * Picks the adapters worth searching out of the system's list, and fetches raw adapter data into a
 * buffer that grows on demand. The two public functions share no state and do not call each other.
 * An adapter must pass the property test before its addresses are searched, and survivors keep
 * their input order.
 */
#include "win/adapter_list.h"

#include <cstring>

#include "base/log.h"

namespace vandrel::win {
namespace {

bool Usable(const AdapterFacts& a) {
    return !a.unicast.empty() && a.mtu >= kSmallestMtu && a.hardwareLength == 6 &&
           a.interfaceType == kInterfaceEthernet && a.operationalStatus == kOperationalUp;
}

std::optional<uint32_t> FirstIpv4(const AdapterFacts& a) {
    for (const UnicastAddress& address : a.unicast)
        if (address.family == kFamilyIpv4) return address.ipv4;
    return std::nullopt;
}

}  // namespace

std::vector<AdapterRecord> UsableAdapters(const std::vector<AdapterFacts>& adapters) {
    std::vector<AdapterRecord> records;
    for (const AdapterFacts& a : adapters) {
        if (!Usable(a)) continue;
        const auto ipv4 = FirstIpv4(a);
        if (!ipv4) continue;
        AdapterRecord record{*ipv4, {}, a.interfaceIndex, a.mtu, a.name};
        // Usable has already required a hardware length of 6, so these six bytes are ones the
        // system reported.
        std::memcpy(record.mac.data(), a.hardware, 6);
        records.push_back(std::move(record));
    }
    VLOG_DEBUG("%s: %u", "enum_adapter", static_cast<unsigned>(records.size()));
    return records;
}

std::optional<std::vector<uint64_t>> QueryAdapterBuffer(const AdapterQueryCall& query) {
    ULONG size = kAdapterBufferStart;
    // The list may grow between two asks; a system that never settles is
    // given up on rather than asked forever.
    for (int attempt = 0; attempt < kAdapterQueryAttempts; ++attempt) {
        // Rounds up to whole 64-bit words: 28161 bytes take 3521.
        std::vector<uint64_t> buffer((size + 7) / 8);
        ULONG asked = size;
        const ULONG result = query(buffer.data(), &asked);
        if (result == 0) return buffer;
        if (result != kErrorBufferOverflow) return std::nullopt;
        // An ask for 30000 bytes makes the next buffer 31760.
        size = asked + kAdapterBufferMargin;
    }
    return std::nullopt;
}

}  // namespace vandrel::win
