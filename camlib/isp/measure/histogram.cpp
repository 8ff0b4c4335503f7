/*
 * Counts the pixels of a strip into 256-bin histograms and, on request, publishes them as floats
 * under a mutex. The four public Calc functions fix the sample type and the red/blue order, and
 * the shared CalcHistogram derives pitch and shift, then picks the one- or three-channel counter.
 * A frame counted in several strips is published through PublishHistogram, which first adds the
 * strips together. Counting works on local tables and the caller's counts, so the lock is held
 * only while the published arrays are written.
 */
#include "isp/measure/histogram.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

#include "isp/luma_weights.h"

namespace vandrel {
namespace {

// Rows padded to 4 bytes: an even sample count for 16-bit data.
size_t RowPitch(uint32_t width, uint32_t channels, const uint16_t*) {
    // The pitch is in samples, so it can be added to a Sample pointer: 3 pixels of 3 words make 9,
    // padded to 10.
    return (static_cast<size_t>(width) * channels + 1) / 2 * 2;
}
// Here a sample is a byte, so the same 9 samples are padded to 12.
size_t RowPitch(uint32_t width, uint32_t channels, const uint8_t*) {
    return (static_cast<size_t>(width) * channels + 3) / 4 * 4;
}

// Reduces a sample to 8 bits: depth 12 gives a shift of 4, depth 8 or less gives 0, and depths
// over 16 count as 16.
uint32_t BinShift(uint8_t bitDepth) {
    return bitDepth > 8 ? std::min<uint32_t>(bitDepth, 16) - 8 : 0;
}

// The limit keeps the index inside the table when a sample exceeds its bit depth. At 10 bits
// (shift 2) 1023 lands in bin 255, while a stray 4000 would give 1000 and is held at 255.
inline uint32_t Bin(uint32_t sample, uint32_t shift) {
    return std::min<uint32_t>(sample >> shift, kHistogramBins - 1);
}

// Neighbouring pixels often share a value; counting them into separate
// tables keeps each increment from waiting on the one before.
template <typename Sample>
void CountOneChannel(const Sample* firstRow, size_t pitch, uint32_t width, uint32_t rows,
                     uint32_t step, uint32_t shift, uint32_t* luma) {
    uint32_t part[4][kHistogramBins] = {};
    for (uint32_t y = 0; y < rows; ++y) {
        const Sample* p = firstRow + y * pitch;
        uint32_t x = 0;
        // Pixel k of each group of four goes to table k. p moves along with x, so the loop below
        // picks up the remaining 0 to 3 pixels where this one stops.
        for (; x + 4 <= width; x += 4, p += 4 * step) {
            ++part[0][Bin(p[0], shift)];
            ++part[1][Bin(p[step], shift)];
            ++part[2][Bin(p[2 * step], shift)];
            ++part[3][Bin(p[3 * step], shift)];
        }
        for (; x < width; ++x, p += step) ++part[0][Bin(p[0], shift)];
    }
    // The sums are assigned, not added, so whatever luma held before the call is replaced.
    for (int i = 0; i < kHistogramBins; ++i)
        luma[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
}

// Bytes are their own bins (their luma is at most 254); words are shifted
// and limited.
template <typename Sample>
struct ColourBins {
    // Not used for bytes, where the value itself is the index.
    uint32_t shift;
    uint32_t operator()(uint32_t v) const {
        if constexpr (sizeof(Sample) == 1)
            return v;
        else
            return Bin(v, shift);
    }
};

inline uint32_t PixelLuma(uint32_t r, uint32_t g, uint32_t b, const uint8_t*) {
    return LumaOfBytes(r, g, b);
}

// The pointer argument only selects the overload. The mask limits the luma to 16 bits before it is
// binned.
inline uint32_t PixelLuma(uint32_t r, uint32_t g, uint32_t b, const uint16_t*) {
    return LumaOfSamples(r, g, b) & 0xFFFF;
}

// The positions of red and blue are template arguments, so the channel order costs no test per
// pixel. Green is at position 1 in both orders, and a fourth sample is never read.
template <typename Sample, int kRed, int kBlue>
inline void CountPixel(const Sample* p, ColourBins<Sample> bin, HistogramCounts& c) {
    const uint32_t r = p[kRed], g = p[1], b = p[kBlue];
    ++c.luma[bin(PixelLuma(r, g, b, p))];
    ++c.red[bin(r)];
    ++c.green[bin(g)];
    ++c.blue[bin(b)];
}

template <typename Sample, int kRed, int kBlue>
void CountThreeChannels(const Sample* firstRow, size_t pitch, uint32_t width, uint32_t rows,
                        uint32_t step, uint32_t shift, HistogramCounts& counts) {
    // Even pixels count into the first table and odd ones into the second, for the same reason as
    // the four tables above. The last pixel of an odd width goes to the first.
    HistogramCounts part[2] = {};
    const ColourBins<Sample> bin{shift};
    for (uint32_t y = 0; y < rows; ++y) {
        const Sample* p = firstRow + y * pitch;
        uint32_t x = 0;
        for (; x + 2 <= width; x += 2, p += 2 * step) {
            CountPixel<Sample, kRed, kBlue>(p, bin, part[0]);
            CountPixel<Sample, kRed, kBlue>(p + step, bin, part[1]);
        }
        if (x < width) CountPixel<Sample, kRed, kBlue>(p, bin, part[0]);
    }
    // As in the one-channel form, earlier contents of counts are overwritten, so strips need
    // separate HistogramCounts.
    for (int i = 0; i < kHistogramBins; ++i) {
        counts.luma[i] = part[0].luma[i] + part[1].luma[i];
        counts.red[i] = part[0].red[i] + part[1].red[i];
        counts.green[i] = part[0].green[i] + part[1].green[i];
        counts.blue[i] = part[0].blue[i] + part[1].blue[i];
    }
}

void StoreAsFloats(const uint32_t* from, float* to) {
    // A float holds each whole number up to 2^24 = 16777216 exactly; a larger count may be
    // rounded.
    for (int i = 0; i < kHistogramBins; ++i) to[i] = static_cast<float>(from[i]);
}

void Publish(const HistogramCounts& counts, bool oneChannel, PlHistogram& published) {
    StoreAsFloats(counts.luma, published.luma);
    // The colour counts are not read in this case, so the caller may leave them unset.
    if (oneChannel) {
        std::memcpy(published.red, published.luma, sizeof published.luma);
        std::memcpy(published.green, published.luma, sizeof published.luma);
        std::memcpy(published.blue, published.luma, sizeof published.luma);
    } else {
        StoreAsFloats(counts.red, published.red);
        StoreAsFloats(counts.green, published.green);
        StoreAsFloats(counts.blue, published.blue);
    }
}

// std::mutex reports a failed lock by throwing, and this runs on pipeline
// worker threads, where an exception would end the process: a histogram that
// cannot be published is skipped instead (the next frame publishes again).
void PublishUnderLock(std::mutex& mutex, const HistogramCounts& counts, bool oneChannel,
                      PlHistogram& published) noexcept {
    try {
        // One lock spans all four arrays, so a reader holding the same mutex never sees a mix of
        // two frames.
        std::lock_guard<std::mutex> lock(mutex);
        Publish(counts, oneChannel, published);
    } catch (const std::system_error&) {
    }
}

template <typename Sample, bool kBgr>
void CalcHistogram(const HistogramParams& params, bool oneChannel, const Sample* firstRow,
                   uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts) {
    // A channel count of 0 is treated as 1, which keeps step from being zero.
    const uint32_t step = params.channels ? params.channels : 1;
    const size_t pitch = RowPitch(width, step, firstRow);
    // Bytes ignore bitDepth, because 256 bins already cover each value.
    const uint32_t shift = sizeof(Sample) == 1 ? 0 : BinShift(params.bitDepth);
    // Two-sample pixels also take this path: only their first sample is counted, and step skips
    // the second.
    if (oneChannel || step < 3) {
        CountOneChannel(firstRow, pitch, width, rows, step, shift, counts.luma);
    } else {
        CountThreeChannels<Sample, kBgr ? 2 : 0, kBgr ? 0 : 2>(firstRow, pitch, width, rows, step,
                                                               shift, counts);
    }
    // Without the flag, the mutex or the target, counts is still filled and only the publishing is
    // left out.
    if (publish && params.published && params.histoMutex)
        PublishUnderLock(*params.histoMutex, counts, oneChannel || step < 3, *params.published);
}

}  // namespace

void CalcHistogramUshort(const HistogramParams& params, bool oneChannel, const uint16_t* firstRow,
                         uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts) {
    CalcHistogram<uint16_t, false>(params, oneChannel, firstRow, width, rows, publish, counts);
}

void CalcHistogramUshortBgr(const HistogramParams& params, bool oneChannel,
                            const uint16_t* firstRow, uint32_t width, uint32_t rows, bool publish,
                            HistogramCounts& counts) {
    CalcHistogram<uint16_t, true>(params, oneChannel, firstRow, width, rows, publish, counts);
}

void CalcHistogramByte(const HistogramParams& params, bool oneChannel, const uint8_t* firstRow,
                       uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts) {
    CalcHistogram<uint8_t, false>(params, oneChannel, firstRow, width, rows, publish, counts);
}

void CalcHistogramByteBgr(const HistogramParams& params, bool oneChannel, const uint8_t* firstRow,
                          uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts) {
    CalcHistogram<uint8_t, true>(params, oneChannel, firstRow, width, rows, publish, counts);
}

// The strips are added up before the lock is taken and are only read, so they must be finished by
// then. With stripCount 0 the published histogram becomes all zeros.
void PublishHistogram(const HistogramCounts* strips, size_t stripCount, bool oneChannel,
                      std::mutex& mutex, PlHistogram& published) {
    HistogramCounts sum = {};
    for (size_t s = 0; s < stripCount; ++s) {
        for (int i = 0; i < kHistogramBins; ++i) {
            sum.luma[i] += strips[s].luma[i];
            sum.red[i] += strips[s].red[i];
            sum.green[i] += strips[s].green[i];
            sum.blue[i] += strips[s].blue[i];
        }
    }
    PublishUnderLock(mutex, sum, oneChannel, published);
}

}  // namespace vandrel
