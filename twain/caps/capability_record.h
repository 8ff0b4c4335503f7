#pragma once
// One negotiable capability: its type, containers, operations and its values
// in their natural form (16-bit types in 16 bits, FIX32 as a 32-bit float,
// FRAME as four floats, STR32 as 34 bytes of zero-filled text), each list
// packed at the type's item size.
#include <cstdint>
#include <vector>

#include "twain/protocol/twain_protocol.h"

namespace vandrel::twain {

// The key under which ICAP_BITDEPTH's record is kept.
constexpr TW_UINT16 kBitDepthKey = 0x9002;

// Operation sets of the table.
constexpr TW_UINT32 kReadOnly = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT;  // 0x0D
constexpr TW_UINT32 kSettable = kReadOnly | TWQC_SET | TWQC_RESET;             // 0x1F

// Bytes per item of a type (2 for INT16, UINT16 and BOOL; 4 for INT32, UINT32
// and FIX32; 16 for FRAME; 34 for STR32); 0 for a type the table never holds.
size_t ItemSize(TW_UINT16 itemType);

struct CapabilityRecord {
    TW_UINT16 capability = 0;
    TW_UINT16 itemType = 0;
    TW_UINT16 getContainer = 0;      // the MSG_GET answer's container
    TW_UINT16 currentContainer = 0;  // MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET
    TW_UINT32 operations = 0;
    std::vector<uint8_t> values;  // the allowed values; min, max, step for a range
    std::vector<uint8_t> defaults;
    std::vector<uint8_t> current;

    size_t itemSize() const { return ItemSize(itemType); }
    uint32_t Count(const std::vector<uint8_t>& list) const {
        return itemSize() ? static_cast<uint32_t>(list.size() / itemSize()) : 0;
    }
    const uint8_t* Item(const std::vector<uint8_t>& list, size_t index) const {
        return list.data() + index * itemSize();
    }
    bool Supports(TW_UINT32 operation) const { return (operations & operation) != 0; }
};

}  // namespace vandrel::twain
