/*
 * Writes a row count across two registers, touching the upper one only when its cached bits
 * change, and converts a gain percent into a register code.
 */
#include "models/familyB/row_count.h"

#include <algorithm>

namespace vandrel {

HRESULT RowCountRegisters::Write(CCmos& sensor, uint64_t rows) {
    rows = std::min(rows, kMaxRows);
    const auto upper = static_cast<uint16_t>(rows >> 16);
    if (upper != upper_) {
        const HRESULT hr = sensor.WriteReg(0x08, upper);
        if (hr < 0) return hr;
        // Cached only after success, so a failed write is repeated next time.
        upper_ = upper;
    }
    return sensor.WriteReg(0x09, static_cast<uint16_t>(rows & 0xFFFF));
}

uint16_t FifteenthsGainCode(uint32_t percent) {
    const uint32_t c = percent * 15 / 100;
    if (c >= 1 && c <= 63) return static_cast<uint16_t>(0x100 + c);
    // For 500 percent, c is 75 and the code 0x140 + 37 = 0x165.
    if (c >= 64 && c <= 127) return static_cast<uint16_t>(0x140 + c / 2);
    return 0x10F;
}

}  // namespace vandrel
