/*
 * Lowers a whole frame by one offset in place, through the plain loop or the AVX2 form. Both
 * produce the same samples, so the choice affects only speed.
 */
#include "isp/balance/subtract_offset.h"

#include <cstddef>

#include "base/simd_switches.h"

namespace vandrel {
namespace {

template <typename Sample>
void SubtractPlain(size_t count, Sample* frame, Sample offset) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<Sample>(frame[i] > offset ? frame[i] - offset : 0);
}

}  // namespace

void SubtractOffsetUshort(uint32_t width, uint32_t height, uint16_t* frame, uint16_t offset,
                          bool simdEnabled) {
    if (!frame || offset == 0) return;
    // Both switches must hold: AVX2 instructions on a processor without them end the program.
    if (simdEnabled && g_simdAvx2) return SubtractOffsetUshortAvx2(width, height, frame, offset);
    // Widened before multiplying, so the sample count cannot wrap at 32 bits.
    SubtractPlain(static_cast<size_t>(width) * height, frame, offset);
}

void SubtractOffsetByte(uint32_t width, uint32_t height, uint8_t* frame, uint8_t offset,
                        bool simdEnabled) {
    if (!frame || offset == 0) return;
    if (simdEnabled && g_simdAvx2) return SubtractOffsetByteAvx2(width, height, frame, offset);
    SubtractPlain(static_cast<size_t>(width) * height, frame, offset);
}

}  // namespace vandrel
