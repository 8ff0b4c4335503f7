#pragma once
// What Model17 and Model18 share: the sensor's exposure row count in
// register 0x09 with its upper bits in 0x08, and the analogue gain code.
#include <atomic>
#include <cstdint>

#include "usb/ccmos.h"

namespace vandrel {

// The row count registers. Counts fit 0x09 at the usual exposures; a longer
// one also writes its upper bits to 0x08 (cleared again by the next shorter
// one), so it is never cut to its low 16 bits.
class RowCountRegisters {
  public:
    static constexpr uint64_t kMaxRows = 0xFFFFF;

    HRESULT Write(CCmos& sensor, uint64_t rows);
    // The sensor was reset: its upper bits are 0.
    void Reset() { upper_ = 0; }

  private:
    std::atomic<uint16_t> upper_{0};
};

// c = percent x 15 / 100: 0x100 + c for 1..63, 0x140 + c / 2 for 64..127,
// 0x10F otherwise.
uint16_t FifteenthsGainCode(uint32_t percent);

}  // namespace vandrel
