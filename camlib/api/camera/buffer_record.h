#pragma once
// One output buffer of the library lent to a host: TakeVideoBuffer and
// TakeStillBuffer fill the caller's record with the oldest queued frame,
// ReturnVideoBuffer and FreeStillBuffer give it back and clear the record.
// The record belongs to the caller; the buffer stays the library's.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

struct BufferRecord {
    void* data = nullptr;  // aligned to 1024 bytes; null when no buffer was taken
    OrvixcamFrameInfoV3 info{};
    uint8_t pixelFormat = 0;  // index of the 19 pixel formats
    uint8_t still = 0;        // 1 for a still image
    uint8_t raw = 0;          // 1 for unprocessed sensor data
};

}  // namespace vandrel
