/*
 * Learns one gain per pixel from summed frames and multiplies later frames by it in Q12 fixed
 * point. The table builders total each channel, refuse a black one before writing output, then
 * pass each pixel's sum to CalcFfcGain, so raw, mono and three-channel gains share one formula and
 * one cap. The cap follows the bit depth given at build time and the apply side does not check its
 * products, so frames must not carry more significant bits than their table was built for.
 * Single-plane frames go through the vector blocks when allowed, otherwise through the plain
 * loops, which also finish the blocks' tails.
 */
#include "isp/correct/flat_field.h"

#include <algorithm>
#include <cstddef>

#include "base/simd_switches.h"
#include "isp/correct/field_channel_sums.h"
#include "isp/correct/flat_field_blocks.h"

namespace vandrel {
namespace {

// The clamp keeps the shift defined and the result within a sample: depth 12 gives 4095, 0 counts
// as 1, and anything above 16 gives 65535.
uint32_t MaxUshort(uint8_t bitDepth) {
    return (1u << std::clamp<uint32_t>(bitDepth, 1, 16)) - 1;
}
// Depth 6 gives 255 >> 2 = 63. Without the clamp a depth above 8 would wrap the unsigned
// subtraction into an invalid shift.
uint32_t MaxByte(uint8_t bitDepth) {
    return 255u >> (8 - std::clamp<uint32_t>(bitDepth, 1, 8));
}

size_t Samples(uint32_t width, uint32_t height) {
    return static_cast<size_t>(width) * height;
}

// A product of a byte and its gain above this is beyond 255 once shifted.
constexpr uint32_t kRgbProductLimit = 0xFFFFF;

// kRed and kBlue are the positions of those colours within a pixel; green stays at 1. Two passes
// are needed because each gain depends on its channel's complete total.
template <int kRed, int kBlue>
bool CalcFfcPlanes(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                   FlatFieldPlanes& planes) {
    if (!sums) return false;
    const size_t n = Samples(width, height);
    // 64 bits, since 32-bit sums added over a whole frame can exceed 32 bits.
    uint64_t total[3] = {};
    for (size_t i = 0; i < n; ++i) {
        total[0] += sums[3 * i + kRed];
        total[1] += sums[3 * i + 1];
        total[2] += sums[3 * i + kBlue];
    }
    // Tested before the planes are resized, so a refusal keeps the previous planes. An empty frame
    // also ends here, its totals being 0.
    if (total[0] == 0 || total[1] == 0 || total[2] == 0) return false;
    const double pixels = static_cast<double>(n);
    planes.width = width;
    planes.height = height;
    planes.red.resize(n);
    planes.green.resize(n);
    planes.blue.resize(n);
    const double t[3] = {static_cast<double>(total[0]), static_cast<double>(total[1]),
                         static_cast<double>(total[2])};
    for (size_t i = 0; i < n; ++i) {
        planes.red[i] = CalcFfcGain(bitDepth, sums[3 * i + kRed], t[0], pixels);
        planes.green[i] = CalcFfcGain(bitDepth, sums[3 * i + 1], t[1], pixels);
        planes.blue[i] = CalcFfcGain(bitDepth, sums[3 * i + kBlue], t[2], pixels);
    }
    return true;
}

// The limit is the largest product that still shifts down to 255; one more would give 256 and wrap
// to 0 in a byte. With gain 6144 (x1.5), 100 becomes 614400 >> 12 = 150, while 200 gives 1228800
// and is set to 255.
uint8_t GainByte(uint8_t v, uint32_t gain) {
    const uint32_t product = uint32_t{v} * gain;
    return static_cast<uint8_t>(product > kRgbProductLimit ? 255 : product >> 12);
}

template <int kRed, int kBlue>
void ApplyFfcPlanes(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                    const FlatFieldPlanes& planes) {
    if (!buffer || channels < 3 || planes.width != width || planes.height != height) return;
    // One index serves all three planes, so green and blue must be as long as red, as
    // CalcFfcPlanes makes them.
    if (planes.red.size() < Samples(width, height)) return;
    // Rounds the row up to a multiple of 4 bytes: 5 pixels of 3 channels take 15 bytes and a pitch
    // of 16. The planes have no such padding, hence the separate base index.
    const size_t pitch = (static_cast<size_t>(width) * channels + 3) / 4 * 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = buffer + y * pitch;
        const size_t base = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x, p += channels) {
            p[kRed] = GainByte(p[kRed], planes.red[base + x]);
            p[1] = GainByte(p[1], planes.green[base + x]);
            p[kBlue] = GainByte(p[kBlue], planes.blue[base + x]);
        }
    }
}

}  // namespace

// A pixel sum of 200 in a channel averaging 300 gives 4096 x 300 / 200 = 6144, or x1.5. At depth
// 16 the cap is 65535, just under x16; at depth 8 it is 0xFFFFFF.
uint32_t CalcFfcGain(uint8_t bitDepth, uint32_t pixelSum, double channelSum, double channelCount) {
    const double g = kFfcUnity * channelSum / ((pixelSum ? pixelSum : 1) * channelCount);
    const uint32_t limit = 0xFFFFFFFFu >> std::min<uint32_t>(bitDepth, 31);
    // Must precede the cast, because converting a double beyond the range of uint32_t is
    // undefined. A zero channelCount, which makes the quotient infinite or no number, also yields
    // the cap.
    if (!(g <= limit)) return limit;  // also a quotient that is no number
    return g > 0 ? static_cast<uint32_t>(g) : 0;
}

bool CalcFfcRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                uint8_t bitDepth, uint32_t* gains) {
    if (!sums || !gains) return false;
    const ChannelTotals totals = SumRawChannels(sums, width, height, channelMap);
    if (!EveryChannelLit(totals)) return false;
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // Measuring each pixel against its own channel's mean evens out the field without
            // pulling the colours towards one another.
            const uint32_t c = RawChannel(channelMap, x, y);
            gains[row + x] = CalcFfcGain(bitDepth, sums[row + x], totals.sum[c], totals.count[c]);
        }
    }
    return true;
}

// Works in a local table and swaps it in on success, so a failed build leaves the caller's gains
// in force.
bool CalcFfcRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                uint8_t bitDepth, std::vector<uint32_t>& gainTable) {
    if (!sums) return false;
    std::vector<uint32_t> gains(Samples(width, height));
    if (!CalcFfcRaw(sums, width, height, channelMap, bitDepth, gains.data())) return false;
    gainTable.swap(gains);
    return true;
}

bool BuildFfcMono(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                  uint32_t* gains) {
    if (!sums || !gains) return false;
    const size_t n = Samples(width, height);
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) total += sums[i];
    if (total == 0) return false;
    const double s = static_cast<double>(total), pixels = static_cast<double>(n);
    // Two pixels with sums 100 and 300 have a mean of 200 and get the gains 8192 and 2730.
    for (size_t i = 0; i < n; ++i) gains[i] = CalcFfcGain(bitDepth, sums[i], s, pixels);
    return true;
}

bool CalcFfcRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                FlatFieldPlanes& planes) {
    return CalcFfcPlanes<0, 2>(sums, width, height, bitDepth, planes);
}

// Planes are stored by colour, not by position, so planes built by either twin fit both
// ApplyFfcRgbByte and ApplyFfcRgbByteBgr.
bool CalcFfcRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t bitDepth,
                   FlatFieldPlanes& planes) {
    return CalcFfcPlanes<2, 0>(sums, width, height, bitDepth, planes);
}

void ApplyFfcRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                     const FlatFieldPlanes& planes) {
    ApplyFfcPlanes<0, 2>(width, height, buffer, channels, planes);
}

void ApplyFfcRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                        const FlatFieldPlanes& planes) {
    ApplyFfcPlanes<2, 0>(width, height, buffer, channels, planes);
}

// The reference rule the vector blocks must reproduce bit for bit. The limit is applied before
// narrowing, as a larger value would otherwise wrap.
void ApplyFfcPlainUshort(size_t count, uint16_t* frame, const uint32_t* gain, uint32_t maximum) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint16_t>(std::min((uint32_t{frame[i]} * gain[i]) >> 12, maximum));
}

void ApplyFfcPlainByte(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint8_t>(std::min((uint32_t{frame[i]} * gain[i]) >> 12, maximum));
}

// Falls back to SSE4.1 despite its name. True means the whole frame is done, tail included; false
// comes before any sample is written, so the caller can still run the plain form.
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
    // The return matters: running on into the plain loop would apply the gains a second time.
    if (simdEnabled && ApplyFfcUshortAvx2(width, height, frame, bitDepth, gain)) return;
    ApplyFfcPlainUshort(Samples(width, height), frame, gain, MaxUshort(bitDepth));
}

void ApplyFfcByte(uint32_t width, uint32_t height, uint8_t* frame, uint8_t bitDepth,
                  const uint32_t* gain, bool simdEnabled) {
    // The vector and plain forms below dereference both pointers unchecked.
    if (!frame || !gain) return;
    if (simdEnabled && ApplyFfcByteAvx2(width, height, frame, bitDepth, gain)) return;
    ApplyFfcPlainByte(Samples(width, height), frame, gain, MaxByte(bitDepth));
}

}  // namespace vandrel
