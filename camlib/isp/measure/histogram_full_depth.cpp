/*
 * Builds a histogram with one bin per sample value and passes it to a callback. The four public
 * functions fix sample type and red/blue order for the HistogramCallback template, which allocates
 * zeroed counters, runs one of the two counting loops and calls back before the counters are
 * freed. Nothing is kept between calls, and the callback runs on the calling thread.
 */
#include "isp/measure/histogram_full_depth.h"

#include <algorithm>
#include <memory>
#include <new>

namespace vandrel {
namespace {

// Pitches are in samples for both types, so firstRow + y * pitch reaches the next padded row.
size_t RowPitch(uint32_t width, uint32_t channels, const uint16_t*) {
    return (static_cast<size_t>(width) * channels + 1) / 2 * 2;
}
size_t RowPitch(uint32_t width, uint32_t channels, const uint8_t*) {
    return (static_cast<size_t>(width) * channels + 3) / 4 * 4;
}

// Up to this many bins per channel a second table for odd pixels fits the
// first-level cache and keeps equal neighbours from waiting on each other.
constexpr uint32_t kSplitBinsMax = 4096;

// counts and odd may be the same array: the two increments run one after the other, so equal
// neighbours still count twice. When they differ, the caller must add odd into counts afterwards.
template <typename Sample>
void CountOneChannel(const Sample* firstRow, size_t pitch, uint32_t width, uint32_t rows,
                     uint32_t step, uint32_t top, uint32_t* counts, uint32_t* odd) {
    for (uint32_t y = 0; y < rows; ++y) {
        const Sample* p = firstRow + y * pitch;
        uint32_t x = 0;
        for (; x + 2 <= width; x += 2, p += 2 * step) {
            // Samples above the bit depth are held at the last bin, or they would index past the
            // array: at 10 bits a value of 1500 counts in bin 1023.
            ++counts[std::min<uint32_t>(p[0], top)];
            ++odd[std::min<uint32_t>(p[step], top)];
        }
        if (x < width) ++counts[std::min<uint32_t>(p[0], top)];
    }
}

template <typename Sample, int kRed, int kBlue>
void CountThreeChannels(const Sample* firstRow, size_t pitch, uint32_t width, uint32_t rows,
                        uint32_t step, uint32_t bins, uint32_t* counts) {
    const uint32_t top = bins - 1;
    // The channels lie back to back in one block. At 10 bits red takes entries 0 to 1023, green
    // starts at 1024 and blue at 2048.
    uint32_t* red = counts;
    uint32_t* green = counts + bins;
    uint32_t* blue = counts + 2 * bins;
    for (uint32_t y = 0; y < rows; ++y) {
        const Sample* p = firstRow + y * pitch;
        for (uint32_t x = 0; x < width; ++x, p += step) {
            ++red[std::min<uint32_t>(p[kRed], top)];
            ++green[std::min<uint32_t>(p[1], top)];
            ++blue[std::min<uint32_t>(p[kBlue], top)];
        }
    }
}

template <typename Sample, bool kBgr>
void HistogramCallback(const FullDepthHistogramParams& params, const Sample* firstRow,
                       uint32_t width, uint32_t rows, bool oneChannel,
                       FullDepthHistogramCallback callback, void* context) {
    // Without a callback the frame is not counted at all.
    if (!callback) return;
    // Bytes use 8 whatever params says, and words are capped at 16, so bins is at most 65536.
    const uint32_t depth = sizeof(Sample) == 1 ? 8 : std::min<uint32_t>(params.bitDepth, 16);
    const uint32_t bins = 1u << depth;
    const uint32_t step = params.channels ? params.channels : 1;
    const size_t pitch = RowPitch(width, step, firstRow);
    if (oneChannel || step < 3) {
        // Depths up to 12 are split: at 12 bits the two tables hold 8192 counters, 32 KiB. At 14
        // bits a single table of 16384 is used.
        const bool split = bins <= kSplitBinsMax;
        // The trailing parentheses zero the counters, and nothrow turns a failed allocation into a
        // null that ends the call quietly.
        std::unique_ptr<uint32_t[]> counts(new (std::nothrow) uint32_t[split ? 2 * bins : bins]());
        if (!counts) return;
        uint32_t* odd = split ? counts.get() + bins : counts.get();
        CountOneChannel(firstRow, pitch, width, rows, step, bins - 1, counts.get(), odd);
        // The odd half is folded in before the callback, which is told only of the first bins
        // entries.
        if (split)
            for (uint32_t i = 0; i < bins; ++i) counts[i] += odd[i];
        // The depth is at most 16 and so never touches bit 0x8000: 12-bit data is announced as
        // 0x800C.
        callback(counts.get(), depth | 0x8000, context);
    } else {
        // At 16 bits this is 3 * 65536 counters, 768 KiB, allocated for each call.
        std::unique_ptr<uint32_t[]> counts(new (std::nothrow) uint32_t[3 * bins]());
        if (!counts) return;
        CountThreeChannels<Sample, kBgr ? 2 : 0, kBgr ? 0 : 2>(firstRow, pitch, width, rows, step,
                                                               bins, counts.get());
        callback(counts.get(), depth, context);
    }
}

}  // namespace

void HistogramCallbackUshort(const FullDepthHistogramParams& params, const uint16_t* firstRow,
                             uint32_t width, uint32_t rows, bool oneChannel,
                             FullDepthHistogramCallback callback, void* context) {
    HistogramCallback<uint16_t, false>(params, firstRow, width, rows, oneChannel, callback,
                                       context);
}

void HistogramCallbackUshortBgr(const FullDepthHistogramParams& params, const uint16_t* firstRow,
                                uint32_t width, uint32_t rows, bool oneChannel,
                                FullDepthHistogramCallback callback, void* context) {
    HistogramCallback<uint16_t, true>(params, firstRow, width, rows, oneChannel, callback, context);
}

void HistogramCallbackByte(const FullDepthHistogramParams& params, const uint8_t* firstRow,
                           uint32_t width, uint32_t rows, bool oneChannel,
                           FullDepthHistogramCallback callback, void* context) {
    HistogramCallback<uint8_t, false>(params, firstRow, width, rows, oneChannel, callback, context);
}

void HistogramCallbackByteBgr(const FullDepthHistogramParams& params, const uint8_t* firstRow,
                              uint32_t width, uint32_t rows, bool oneChannel,
                              FullDepthHistogramCallback callback, void* context) {
    HistogramCallback<uint8_t, true>(params, firstRow, width, rows, oneChannel, callback, context);
}

}  // namespace vandrel
