#pragma once
// The frame stamps of the Sony-sensor cameras: a sequence number and a
// timestamp counter at fixed places before the end of each frame's trailer,
// least significant byte first.
#include <cstdint>

#include "pipeline/front_buffer.h"

namespace vandrel::sony {

struct StampLayout {
    uint32_t sequenceFromEnd;   // u32
    uint32_t timestampFromEnd;  // u64
    double ticksPerUs;          // of the timestamp counter
};

// Puts the stamps of the frame of `length` bytes into its frame information
// (sequence number, timestamp in µs, both flags) and logs them at the
// detail level.
void StampFrame(FrontBuffer& frame, uint32_t length, const StampLayout& layout);

}  // namespace vandrel::sony
