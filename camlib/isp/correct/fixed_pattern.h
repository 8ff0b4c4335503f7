#pragma once
// Fixed-pattern-noise correction: a signed offset per pixel, the difference
// between the pixel's mean over the captured frames and its channel's mean.
#include <cstdint>
#include <vector>

namespace vandrel {

// From the sum buffer of N frames (one sum per pixel): offset = sum / N -
// S_c / (n_c x N) in double precision, truncated toward zero; the table is
// resized to width x height. False, with the table untouched, when a channel's
// sum is not above 0 or N is 0.
bool CalcFpncRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                 uint8_t frameCount, std::vector<int32_t>& offsets);
// The same into width x height offsets the caller holds.
bool CalcFpncRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                 uint8_t frameCount, int32_t* offsets);

// Offsets of a monochrome capture of N frames: S the sum of all sums, P the
// pixel count, each offset (int)(sum / N - S / (P x N)), the pixel's mean
// minus the frame's mean, truncated. False, with the offsets untouched, when
// S is not above 0 or N is 0.
bool BuildFpncMono(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                   int32_t* offsets);

struct FixedPatternPlanes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<int32_t> red, green, blue;
};

// The same for unpadded sums of three per pixel in the working buffer's
// channel order: red from position 0 and blue from position 2, the reverse in
// the Bgr twin; each colour's mean is taken over all pixels.
bool CalcFpncRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                 FixedPatternPlanes& planes);
bool CalcFpncRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                    FixedPatternPlanes& planes);

// Each raw sample minus its offset, limited to 0 ... 2^bitDepth - 1 (255 for bytes).
void ApplyFpncUshort(uint32_t width, uint32_t height, uint16_t* frame, const int32_t* offsets,
                     uint8_t bitDepth);
void ApplyFpncByte(uint32_t width, uint32_t height, uint8_t* frame, const int32_t* offsets);

// Three-channel working buffer (rows padded to 4 bytes, `channels` samples per
// pixel, a fourth untouched); nothing when the planes are of another size.
void ApplyFpncRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                      const FixedPatternPlanes& planes);
void ApplyFpncRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                         const FixedPatternPlanes& planes);

}  // namespace vandrel
