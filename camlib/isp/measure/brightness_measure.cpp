/*
 * Reduces a rectangle of a camera frame, or sums already taken by the camera, to one brightness
 * figure. The frame measures find each picture row through RowOf, add up samples or count them in
 * the caller's histogram, then divide and, for deeper data, shift to the 8-bit scale. Plain
 * averages divide by the rectangle's pixel count, so the rectangle must not be empty.
 */
#include "isp/measure/brightness_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "isp/checked_truncate.h"

namespace vandrel {
namespace {

// Picture row y (top-down) in the frame's memory.
template <typename T>
const T* RowOf(const MeasureFrame<T>& frame, int32_t y, size_t rowElements) {
    // In a bottom-up frame of 480 rows, picture row 0 is memory row 479. The row length counts
    // elements of T, not bytes.
    const int32_t memoryRow = frame.bottomUp ? frame.height - 1 - y : y;
    return frame.data + static_cast<size_t>(memoryRow) * rowElements;
}

uint64_t ScaleToByte(uint64_t value, uint8_t bits) {
    return bits > 8 ? value >> (bits - 8) : value;
}

// Saturates instead of dropping high bits.
uint32_t Narrow(uint64_t value) {
    return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

// Walks down from the top bin until `percent` per cent of `pixels` samples
// are summed; their mean.
uint64_t BrightestMean(const uint32_t* histogram, size_t bins, uint64_t pixels, uint32_t percent) {
    // At least one sample is wanted, which also keeps the final division away from zero. With 100
    // wanted, 60 samples in bin 255 and 90 in bin 200, the walk takes 60 and 40: 23300 / 100 =
    // 233.
    const uint64_t wanted = std::max<uint64_t>(1, uint64_t{percent} * pixels / 100);
    uint64_t remaining = wanted;
    uint64_t sum = 0;
    // The test precedes the decrement, so bin 0 is still visited although the index is unsigned.
    for (size_t bin = bins; bin-- > 0 && remaining > 0;) {
        const uint64_t taken = std::min<uint64_t>(histogram[bin], remaining);
        sum += taken * bin;
        remaining -= taken;
    }
    return sum / wanted;
}

// Sample x of a packed row.
inline uint32_t PackedSample(const uint8_t* row, int32_t x) {
    // Two samples share three bytes: sample 5 belongs to the group at byte 6 and takes the high
    // half of byte 7 plus all of byte 8.
    const uint8_t* p = row + 3 * static_cast<size_t>(x >> 1);
    return (x & 1) ? (uint32_t{p[1]} >> 4 | uint32_t{p[2]} << 4)
                   : (uint32_t{p[0]} | (uint32_t{p[1]} & 0x0F) << 8);
}

// Exact for even widths only, as no padding byte is counted.
size_t PackedRowBytes(int32_t width) {
    return static_cast<size_t>(width) * 3 / 2;
}

}  // namespace

uint32_t PeakAverageIntensityByte(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                  uint32_t percent, uint32_t* histogram) {
    std::memset(histogram, 0, 256 * sizeof(uint32_t));
    const auto width = static_cast<size_t>(frame.width);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, width);
        for (int32_t x = rect.left; x < rect.right; ++x) ++histogram[row[x]];
    }
    return Narrow(BrightestMean(histogram, 256, rect.Pixels(), percent));
}

uint32_t PeakAverageIntensityUshort(const MeasureFrame<uint16_t>& frame, const MeasureRect& rect,
                                    uint32_t percent, uint8_t bits, uint32_t* histogram) {
    // Depths below 8 are treated as 8, so the histogram needs at least 256 counters whatever depth
    // is passed.
    bits = std::clamp<uint8_t>(bits, 8, 16);
    const size_t bins = size_t{1} << bits;
    const uint32_t top = static_cast<uint32_t>(bins - 1);
    std::memset(histogram, 0, bins * sizeof(uint32_t));
    const auto width = static_cast<size_t>(frame.width);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint16_t* row = RowOf(frame, y, width);
        // Without the limit, a sample with stray bits above the depth would index past the
        // histogram.
        for (int32_t x = rect.left; x < rect.right; ++x)
            ++histogram[std::min<uint32_t>(row[x], top)];
    }
    return Narrow(ScaleToByte(BrightestMean(histogram, bins, rect.Pixels(), percent), bits));
}

uint32_t PeakAverageIntensityPacked12(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                      uint32_t percent, uint32_t* histogram4096) {
    std::memset(histogram4096, 0, 4096 * sizeof(uint32_t));
    const size_t rowBytes = PackedRowBytes(frame.width);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, rowBytes);
        // An unpacked sample has 12 bits at most, so it needs no limit before indexing the 4096
        // counters.
        for (int32_t x = rect.left; x < rect.right; ++x) ++histogram4096[PackedSample(row, x)];
    }
    return Narrow(ScaleToByte(BrightestMean(histogram4096, 4096, rect.Pixels(), percent), 12));
}

uint32_t GetAverageIntensityByte(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect) {
    const auto width = static_cast<size_t>(frame.width);
    uint64_t sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, width);
        uint32_t rowSum = 0;  // at most 2^31 / 255 samples in a row
        for (int32_t x = rect.left; x < rect.right; ++x) rowSum += row[x];
        // Row totals are gathered in 32 bits and widened here, before rows can add up beyond that
        // range.
        sum += rowSum;
    }
    return Narrow(sum / rect.Pixels());
}

uint32_t GetAverageIntensityUshort(const MeasureFrame<uint16_t>& frame, const MeasureRect& rect,
                                   uint8_t bits) {
    const auto width = static_cast<size_t>(frame.width);
    uint64_t sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint16_t* row = RowOf(frame, y, width);
        for (int32_t x = rect.left; x < rect.right; ++x) sum += row[x];
    }
    return Narrow(ScaleToByte(sum / rect.Pixels(), bits));
}

uint32_t GetAverageIntensityPacked12(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect) {
    const size_t rowBytes = PackedRowBytes(frame.width);
    uint64_t sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, rowBytes);
        for (int32_t x = rect.left; x < rect.right; ++x) sum += PackedSample(row, x);
    }
    return Narrow(ScaleToByte(sum / rect.Pixels(), 12));
}

uint32_t GetAverageIntensityYuv(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                YuvLayout layout, const int32_t luma[256]) {
    const size_t rowBytes = 2 * static_cast<size_t>(frame.width);
    // Signed, because the luma table may hold negative entries.
    int64_t sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, rowBytes);
        for (int32_t x = rect.left; x < rect.right; ++x) {
            // Pixel 4 has its Y at byte 4 x 2 + 2 = 10 in VUYY and at byte 2 x 4 + 1 = 9 in UYVY.
            const size_t at = layout == YuvLayout::kVuyy
                                  ? 4 * static_cast<size_t>(x >> 1) + 2 + (x & 1)
                                  : 2 * static_cast<size_t>(x) + 1;
            sum += luma[row[at]];
        }
    }
    // The sign is tested first, since a negative sum cast to unsigned would become a huge mean.
    return sum <= 0 ? 0 : Narrow(static_cast<uint64_t>(sum) / rect.Pixels());
}

int32_t GetAverageIntensityGmcy(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect) {
    // The first byte lies at twice the left edge, and the count is cut at the row's end. With
    // width 1000, left 450 and right 600, reading starts at byte 900 and covers 100 bytes instead
    // of 150.
    const int64_t start = 2 * int64_t{rect.left};
    const int64_t count = std::min<int64_t>(rect.right - rect.left, frame.width - start);
    if (count <= 0) return -1;
    const auto width = static_cast<size_t>(frame.width);
    uint64_t sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = RowOf(frame, y, width) + start;
        for (int64_t i = 0; i < count; ++i) sum += row[i];
    }
    // Divides by the bytes really summed, not by the rectangle's pixels, so a cut row does not
    // darken the mean.
    const uint64_t bytes =
        static_cast<uint64_t>(count) * static_cast<uint64_t>(rect.bottom - rect.top);
    // Multiplying before dividing keeps precision. The result can exceed 255: bytes all at 255
    // give 382.
    return static_cast<int32_t>(std::min<uint64_t>(sum * 3 / 2 / bytes, 0x7FFFFFFF));
}

int32_t GetAverageIntensityIsp(const int64_t sums[3], uint64_t pixels, uint8_t bits) {
    if (pixels == 0) return 0;
    double mean = (0.299 * static_cast<double>(sums[0]) + 0.587 * static_cast<double>(sums[1]) +
                   0.114 * static_cast<double>(sums[2])) /
                  static_cast<double>(pixels);
    // The division is done in floating point, so the fraction survives until the final truncation;
    // capping the depth at 16 limits the divisor to 256.
    if (bits > 8) mean /= static_cast<double>(uint32_t{1} << (std::min<uint8_t>(bits, 16) - 8));
    if (std::isnan(mean)) return 0;
    return TruncateSaturated(mean);
}

}  // namespace vandrel
