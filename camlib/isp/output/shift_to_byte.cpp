/*
 * Narrows 16-bit samples to bytes by dropping the low bits above a depth of 8. ShiftToByte picks a
 * SIMD tier, ShiftToByteTier derives the shift and splits the image into runs, and ShiftRun sends
 * each run to the code for that tier.
 */
#include "isp/output/shift_to_byte.h"

#include <cstddef>

#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

void ShiftRunPlain(const uint16_t* in, uint8_t* out, size_t count, int shift) {
    // At depth 12 the shift is 4, so 0x0ABC becomes 0xAB. The cast keeps the low 8 bits of the
    // shifted value.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] >> shift);
}

void ShiftRun(SimdTier tier, const uint16_t* in, uint8_t* out, size_t count, int shift) {
    switch (tier) {
        case SimdTier::Avx2:
            ShiftRunAvx2(in, out, count, shift);
            return;
        case SimdTier::Sse:
            ShiftRunSsse3(in, out, count, shift);
            return;
        case SimdTier::Plain:
            ShiftRunPlain(in, out, count, shift);
            return;
    }
}

}  // namespace

void ShiftToByteTier(SimdTier tier, const uint16_t* in, uint8_t* out, int width, int height,
                     int samples, int depth) {
    if (width <= 0 || height <= 0) return;
    // Depths outside 8..16 are outside the contract; keep the shift defined.
    const int shift = depth < 8 ? 0 : depth > 16 ? 8 : depth - 8;
    const size_t n = static_cast<size_t>(width) * samples;
    const size_t inPitch = UshortPitch(width, samples);
    const size_t outPitch = BytePitch(width, samples);
    // Both pitches must match the row length, since input and output are padded separately and one
    // run advances through both in step.
    if (n == inPitch && n == outPitch) {
        ShiftRun(tier, in, out, n * height, shift);
        return;
    }
    for (int y = 0; y < height; ++y) ShiftRun(tier, in + inPitch * y, out + outPitch * y, n, shift);
}

void ShiftToByte(const uint16_t* in, uint8_t* out, int width, int height, int samples, int depth,
                 bool simdEnabled) {
    ShiftToByteTier(PickSimdTier(simdEnabled, true), in, out, width, height, samples, depth);
}

}  // namespace vandrel
