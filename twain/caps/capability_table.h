#pragma once
// The data source's capabilities: 35 records in 38 slots (the last three
// empty: capability 0, no operation), and the supported-capability list that
// CAP_SUPPORTEDCAPS reports. Built once; current values change only through
// negotiation.
#include <array>

#include "twain/caps/capability_record.h"

namespace vandrel::twain {

constexpr size_t kCapabilitySlots = 38;
constexpr size_t kSupportedCapabilities = 35;

class CapabilityTable {
  public:
    CapabilityTable();

    // The first slot whose capability is `key`; null when none is.
    CapabilityRecord* Find(TW_UINT16 key);
    const std::array<CapabilityRecord, kCapabilitySlots>& slots() const { return slots_; }

  private:
    std::array<CapabilityRecord, kCapabilitySlots> slots_;
};

// The supported-capability list in its order.
extern const std::array<TW_UINT16, kSupportedCapabilities> kSupportedCapabilityList;

}  // namespace vandrel::twain
