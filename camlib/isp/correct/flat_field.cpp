#include "isp/correct/flat_field.h"

#include <algorithm>
#include <cstddef>

#include "base/simd_switches.h"
#include "isp/correct/field_channel_sums.h"
#include "isp/correct/flat_field_blocks.h"

namespace vandrel {
namespace {

uint32_t MaxUshort(uint8_t bitDepth) {
    return (1u << std::clamp<uint32_t>(bitDepth, 1, 16)) - 1;
}
uint32_t MaxByte(uint8_t bitDepth) {
    return 255u >> (8 - std::clamp<uint32_t>(bitDepth, 1, 8));
}

size_t Samples(uint32_t width, uint32_t height) {
    return static_cast<size_t>(width) * height;
}

}  // namespace

uint32_t CalcFfcGain(uint8_t bitDepth, uint32_t pixelSum, double channelSum, double channelCount) {
    const double g = kFfcUnity * channelSum / ((pixelSum ? pixelSum : 1) * channelCount);
    const uint32_t limit = 0xFFFFFFFFu >> std::min<uint32_t>(bitDepth, 31);
    if (!(g <= limit)) return limit;  // also a quotient that is no number
    return g > 0 ? static_cast<uint32_t>(g) : 0;
}

bool CalcFfcRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                uint8_t bitDepth, std::vector<uint32_t>& gainTable) {
    if (!sums) return false;
    const ChannelTotals totals = SumRawChannels(sums, width, height, channelMap);
    if (!EveryChannelLit(totals)) return false;
    gainTable.resize(Samples(width, height));
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = RawChannel(channelMap, x, y);
            gainTable[row + x] =
                CalcFfcGain(bitDepth, sums[row + x], totals.sum[c], totals.count[c]);
        }
    }
    return true;
}

void ApplyFfcPlainUshort(size_t count, uint16_t* frame, const uint32_t* gain, uint32_t maximum) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint16_t>(std::min((uint32_t{frame[i]} * gain[i]) >> 12, maximum));
}

void ApplyFfcPlainByte(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint8_t>(std::min((uint32_t{frame[i]} * gain[i]) >> 12, maximum));
}

bool ApplyFfcUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, uint8_t bitDepth,
                        const uint32_t* gain) {
    if (g_simdAvx2)
        ApplyFfcBlocksUshortAvx2(Samples(width, height), frame, gain, MaxUshort(bitDepth));
    else if (g_simdSse41)
        ApplyFfcBlocksUshortSse41(Samples(width, height), frame, gain, MaxUshort(bitDepth));
    else
        return false;
    return true;
}

bool ApplyFfcByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, uint8_t bitDepth,
                      const uint32_t* gain) {
    if (g_simdAvx2)
        ApplyFfcBlocksByteAvx2(Samples(width, height), frame, gain, MaxByte(bitDepth));
    else if (g_simdSse41)
        ApplyFfcBlocksByteSse41(Samples(width, height), frame, gain, MaxByte(bitDepth));
    else
        return false;
    return true;
}

void ApplyFfcUshort(uint32_t width, uint32_t height, uint16_t* frame, uint8_t bitDepth,
                    const uint32_t* gain, bool simdEnabled) {
    if (!frame || !gain) return;
    if (simdEnabled && ApplyFfcUshortAvx2(width, height, frame, bitDepth, gain)) return;
    ApplyFfcPlainUshort(Samples(width, height), frame, gain, MaxUshort(bitDepth));
}

void ApplyFfcByte(uint32_t width, uint32_t height, uint8_t* frame, uint8_t bitDepth,
                  const uint32_t* gain, bool simdEnabled) {
    if (!frame || !gain) return;
    if (simdEnabled && ApplyFfcByteAvx2(width, height, frame, bitDepth, gain)) return;
    ApplyFfcPlainByte(Samples(width, height), frame, gain, MaxByte(bitDepth));
}

}  // namespace vandrel
