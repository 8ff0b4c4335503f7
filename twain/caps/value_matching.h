#pragma once
// Which allowed value an application's MSG_SET names. A FIX32 number counts
// as an allowed one within one step of the fixed point (1/65536), so values
// the source sent out (its ends of a range carry FloatToFix32's bias) are
// taken back; a range takes any value from its minimum to its maximum that
// lies on a step.
#include <optional>
#include <vector>

#include "twain/caps/capability_record.h"

namespace vandrel::twain {

// The allowed value, in the record's natural form, that the one-value item
// `item` (the bytes after the container's ItemType) names; empty for none.
std::optional<std::vector<uint8_t>> MatchAllowedValue(const CapabilityRecord& record,
                                                      const uint8_t* item);

}  // namespace vandrel::twain
