#pragma once
// The camera memory (EEPROM or flash) that holds the settings image, as the
// camera object's read_EEPROM and write_EEPROM reach it. The device classes
// implement it; addresses are those of that window (on USB cameras the window
// already starts behind the camera's own records).
#include <cstdint>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

struct MemoryRange {
    uint32_t begin;
    uint32_t length;
};

class SettingsMemory {
  public:
    virtual ~SettingsMemory() = default;

    // Bytes read (at most `length`), or a negative HRESULT.
    virtual int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) = 0;
    // Bytes written or 0 on success, or a negative HRESULT.
    virtual int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) = 0;

    // Bytes the window holds; 0 when the device does not say. A settings image
    // is never written past it.
    virtual uint32_t MemorySize() const { return 0; }
    // Ranges of the window that hold other records (for example a calibration
    // record); a settings image is never written over them.
    virtual std::vector<MemoryRange> ReservedRanges() const { return {}; }
};

}  // namespace vandrel
