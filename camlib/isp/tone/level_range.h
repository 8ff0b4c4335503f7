#pragma once
// Level range: per sample position a band of input levels stretched over the
// output range, through four look-up tables (grey, positions 0, 1, 2).
#include <cstdint>

namespace vandrel {

// low[0..3] then high[0..3], 8-bit scale whatever the depth; indices 0, 1, 2
// belong to the colour samples, 3 to grey output.
using LevelRange = uint8_t[8];

template <typename Sample>
struct LevelLuts {
    Sample* grey = nullptr;
    Sample* position[3] = {nullptr, nullptr, nullptr};
};

// Each table has 2^bitDepth entries (bitDepth 8..16). A pair with low >= high
// counts as 0/255. The RGB builder fills positions 0, 1, 2 from indices 0, 1,
// 2, the BGR builder from 2, 1, 0. False for a depth out of range.
bool CalcLevelRangeLutUshort(const uint8_t* levelRange, uint8_t bitDepth,
                             const LevelLuts<uint16_t>& luts);
bool CalcLevelRangeLutUshortBgr(const uint8_t* levelRange, uint8_t bitDepth,
                                const LevelLuts<uint16_t>& luts);
void CalcLevelRangeLutByte(const uint8_t* levelRange, const LevelLuts<uint8_t>& luts);
void CalcLevelRangeLutByteBgr(const uint8_t* levelRange, const LevelLuts<uint8_t>& luts);

// The stage over a strip: the RGB form maps sample k with table k; the BGR
// form sample 2 with t0, sample 1 with t1, sample 0 with t2 (so either way
// sample k follows pair k). A fourth sample is untouched. 16-bit samples
// above 2^bitDepth - 1 read the top entry.
void ApplyLevelRangeUshort(const uint16_t* t0, const uint16_t* t1, const uint16_t* t2,
                           uint8_t bitDepth, uint32_t width, uint32_t rows, uint16_t* buffer,
                           uint32_t samplesPerPixel);
void ApplyLevelRangeUshortBgr(const uint16_t* t0, const uint16_t* t1, const uint16_t* t2,
                              uint8_t bitDepth, uint32_t width, uint32_t rows, uint16_t* buffer,
                              uint32_t samplesPerPixel);
void ApplyLevelRangeByte(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2, uint32_t width,
                         uint32_t rows, uint8_t* buffer, uint32_t samplesPerPixel);
void ApplyLevelRangeByteBgr(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2, uint32_t width,
                            uint32_t rows, uint8_t* buffer, uint32_t samplesPerPixel);

// Grey data: v = grey[sample 0] written to samples 0, 1, 2 (sample 0 alone
// with one sample per pixel).
void ApplyLevelRangeMonoUshort(const uint16_t* grey, uint8_t bitDepth, uint32_t width,
                               uint32_t rows, uint16_t* buffer, uint32_t samplesPerPixel);
void ApplyLevelRangeMonoByte(const uint8_t* grey, uint32_t width, uint32_t rows, uint8_t* buffer,
                             uint32_t samplesPerPixel);

// True when the pairs leave every level alone: for grey data pair 3, else all four.
bool LevelRangeIsIdentity(const uint8_t* levelRange, bool grey);

}  // namespace vandrel
