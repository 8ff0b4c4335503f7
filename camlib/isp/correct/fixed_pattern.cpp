/*
 * Turns summed frames into an offset per sample, the pixel's mean minus the mean of its channel,
 * and later subtracts those offsets to even out the fixed pattern. Raw frames take their channel
 * means through the channel map, mono frames use a single mean, and three-channel frames keep one
 * plane per colour. The calculations return false without writing any output when input is missing
 * or a channel total is 0. The apply functions work in place and clamp to the sample range.
 */
#include "isp/correct/fixed_pattern.h"

#include <algorithm>
#include <cstddef>

#include "isp/correct/field_channel_sums.h"

namespace vandrel {
namespace {

size_t Samples(uint32_t width, uint32_t height) {
    return static_cast<size_t>(width) * height;
}

int32_t Offset(uint32_t pixelSum, double frames, double channelMeanSum) {
    return static_cast<int32_t>(pixelSum / frames - channelMeanSum);
}

template <int kRed, int kBlue>
bool CalcPlanes(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                FixedPatternPlanes& planes) {
    if (!sums || frameCount == 0) return false;
    const size_t n = Samples(width, height);
    // 64 bits, because the 32-bit sums of a whole frame can exceed 32 bits when added together.
    uint64_t total[3] = {};
    for (size_t i = 0; i < n; ++i) {
        total[0] += sums[3 * i + kRed];
        total[1] += sums[3 * i + 1];
        total[2] += sums[3 * i + kBlue];
    }
    // This also catches an empty frame, whose n of 0 would make the division below undefined. The
    // planes are not yet touched at this point.
    if (total[0] == 0 || total[1] == 0 || total[2] == 0) return false;
    const double frames = frameCount;
    double mean[3];
    // Mean per pixel and per frame: a total of 4000 from 4 pixels over 10 frames gives 100.
    for (int c = 0; c < 3; ++c)
        mean[c] = static_cast<double>(total[c]) / (static_cast<double>(n) * frames);
    planes.width = width;
    planes.height = height;
    planes.red.resize(n);
    planes.green.resize(n);
    planes.blue.resize(n);
    for (size_t i = 0; i < n; ++i) {
        planes.red[i] = Offset(sums[3 * i + kRed], frames, mean[0]);
        planes.green[i] = Offset(sums[3 * i + 1], frames, mean[1]);
        planes.blue[i] = Offset(sums[3 * i + kBlue], frames, mean[2]);
    }
    return true;
}

// A negative offset brightens the sample, so both ends need the clamp: 250 - (-10) = 260 becomes
// 255, and 5 - 8 becomes 0. The 64-bit difference cannot overflow for any 32-bit offset.
template <typename Sample>
Sample Subtract(Sample v, int32_t offset, int64_t maximum) {
    return static_cast<Sample>(std::clamp<int64_t>(int64_t{v} - offset, 0, maximum));
}

template <int kRed, int kBlue>
void ApplyPlanes(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                 const FixedPatternPlanes& planes) {
    // A size mismatch leaves the buffer unchanged, because the unpadded planes are indexed by the
    // buffer's own width and height.
    if (!buffer || channels < 3 || planes.width != width || planes.height != height) return;
    const size_t pitch = (static_cast<size_t>(width) * channels + 3) / 4 * 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = buffer + y * pitch;
        const size_t base = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x, p += channels) {
            p[kRed] = Subtract<uint8_t>(p[kRed], planes.red[base + x], 255);
            p[1] = Subtract<uint8_t>(p[1], planes.green[base + x], 255);
            p[kBlue] = Subtract<uint8_t>(p[kBlue], planes.blue[base + x], 255);
        }
    }
}

}  // namespace

bool CalcFpncRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                 uint8_t frameCount, int32_t* offsets) {
    if (!sums || !offsets || frameCount == 0) return false;
    const ChannelTotals totals = SumRawChannels(sums, width, height, channelMap);
    // Past this test no channel count can be 0, since a sum above 0 needs at least one pixel, so
    // the means below are well defined.
    if (!EveryChannelLit(totals)) return false;
    const double frames = frameCount;
    double mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = totals.sum[c] / (totals.count[c] * frames);
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        // RawChannel is the same lookup that SumRawChannels used, so a pixel is compared with the
        // mean of its own colour and the differences between colours stay out of the offsets.
        for (uint32_t x = 0; x < width; ++x)
            offsets[row + x] = Offset(sums[row + x], frames, mean[RawChannel(channelMap, x, y)]);
    }
    return true;
}

bool CalcFpncRaw(const uint32_t* sums, uint32_t width, uint32_t height, const uint8_t channelMap[4],
                 uint8_t frameCount, std::vector<int32_t>& offsets) {
    // Built in a separate vector and swapped in on success, so a failed calculation keeps the
    // previous offsets.
    std::vector<int32_t> built(Samples(width, height));
    if (!CalcFpncRaw(sums, width, height, channelMap, frameCount, built.data())) return false;
    offsets.swap(built);
    return true;
}

// One mean for the whole frame, with no channel map. The caller provides room for width x height
// offsets.
bool BuildFpncMono(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                   int32_t* offsets) {
    if (!sums || !offsets || frameCount == 0) return false;
    const size_t n = Samples(width, height);
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) total += sums[i];
    // An all-dark or empty frame ends here, before the division by n.
    if (total == 0) return false;
    const double frames = frameCount;
    const double frameMean = static_cast<double>(total) / (static_cast<double>(n) * frames);
    for (size_t i = 0; i < n; ++i) offsets[i] = Offset(sums[i], frames, frameMean);
    return true;
}

bool CalcFpncRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                 FixedPatternPlanes& planes) {
    return CalcPlanes<0, 2>(sums, width, height, frameCount, planes);
}

bool CalcFpncRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                    FixedPatternPlanes& planes) {
    return CalcPlanes<2, 0>(sums, width, height, frameCount, planes);
}

void ApplyFpncUshort(uint32_t width, uint32_t height, uint16_t* frame, const int32_t* offsets,
                     uint8_t bitDepth) {
    if (!frame || !offsets) return;
    // The top value follows the bit depth: 10 bits give 1023. Depths outside 1 to 16 are pulled
    // into that range, so the limit always fits a 16-bit sample. A sample still above the limit
    // after subtraction is lowered to it.
    const int64_t maximum = (int64_t{1} << std::clamp<uint32_t>(bitDepth, 1, 16)) - 1;
    const size_t n = Samples(width, height);
    for (size_t i = 0; i < n; ++i) frame[i] = Subtract<uint16_t>(frame[i], offsets[i], maximum);
}

void ApplyFpncByte(uint32_t width, uint32_t height, uint8_t* frame, const int32_t* offsets) {
    if (!frame || !offsets) return;
    const size_t n = Samples(width, height);
    for (size_t i = 0; i < n; ++i) frame[i] = Subtract<uint8_t>(frame[i], offsets[i], 255);
}

// Rows are padded to 4 bytes and a fourth sample per pixel is left alone; the Bgr twin only swaps
// the red and blue positions.
void ApplyFpncRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                      const FixedPatternPlanes& planes) {
    ApplyPlanes<0, 2>(width, height, buffer, channels, planes);
}

void ApplyFpncRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                         const FixedPatternPlanes& planes) {
    ApplyPlanes<2, 0>(width, height, buffer, channels, planes);
}

}  // namespace vandrel
