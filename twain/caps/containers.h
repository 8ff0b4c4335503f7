#pragma once
// The containers a capability's values travel in: built into a movable
// global block that the application then owns, and read from the
// application's one-value container for MSG_SET.
#include <cstdint>
#include <vector>

#include "twain/caps/capability_record.h"
#include "win/global_memory.h"

namespace vandrel::twain {

// Each builder stores the new block's handle in hContainer and the kind in
// ConType and gives TWCC_SUCCESS, or TWCC_LOWMEMORY with hContainer null.
TW_UINT16 MakeOneValue(win::GlobalMemory& memory, TW_CAPABILITY& capability, TW_UINT16 itemType,
                       const uint8_t* item);
TW_UINT16 MakeEnumeration(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                          const CapabilityRecord& record);
TW_UINT16 MakeArray(win::GlobalMemory& memory, TW_CAPABILITY& capability, TW_UINT16 itemType,
                    const std::vector<uint8_t>& items);
TW_UINT16 MakeRange(win::GlobalMemory& memory, TW_CAPABILITY& capability,
                    const CapabilityRecord& record);

// The bytes a one-value container holds after its ItemType: 4 for every type
// up to 32 bits, the item size for FRAME and STR32.
size_t OneValueItemBytes(TW_UINT16 itemType);

// The item of a one-value container as the record stores it: 16-bit types
// from its first 2 bytes, FIX32 and FRAME converted to floats, STR32 as text
// of at most 32 characters.
std::vector<uint8_t> ReadContainer(TW_UINT16 itemType, const uint8_t* item);
// The TW_FIX32 numbers of a FIX32 (one) or FRAME (four) item, exactly.
std::vector<double> ReadFixedNumbers(TW_UINT16 itemType, const uint8_t* item);

// The index of the first item of `list` whose bytes equal `value` over the
// item size; the item count when none does.
uint32_t FindItem(const CapabilityRecord& record, const std::vector<uint8_t>& list,
                  const uint8_t* value);

}  // namespace vandrel::twain
