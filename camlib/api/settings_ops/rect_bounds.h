#pragma once
// Bounds of a span given as offset and length, checked without forming the
// sum: an offset near 2^32 must not wrap a window back into the frame.
#include <cstdint>

namespace vandrel {

// offset + length <= limit.
inline bool SpanFits(uint32_t offset, uint32_t length, uint32_t limit) {
    return offset <= limit && length <= limit - offset;
}

}  // namespace vandrel
