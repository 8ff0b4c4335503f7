#pragma once
// The 256-bin histograms of a frame (luma, red, green, blue) that the pipeline
// publishes for the histogram query and the automatic level range.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vandrel {

constexpr int kHistogramBins = 256;

// The published histogram: pixel counts as floats. One-channel data puts the
// luma counts into all four arrays.
struct PlHistogram {
    float luma[kHistogramBins];
    float red[kHistogramBins];
    float green[kHistogramBins];
    float blue[kHistogramBins];
};

// Counts of one strip, owned by whoever counts it.
struct HistogramCounts {
    uint32_t luma[kHistogramBins];
    uint32_t red[kHistogramBins];
    uint32_t green[kHistogramBins];
    uint32_t blue[kHistogramBins];
};

// What the histogram routines read of the pipeline.
struct HistogramParams {
    uint8_t bitDepth = 8;              // significant bits per sample (8 in the 8-bit pipeline)
    uint8_t channels = 3;              // samples per pixel: 1, 3 or 4
    std::mutex* histoMutex = nullptr;  // guards *published
    PlHistogram* published = nullptr;  // target of the publish flag
};

// Counts `rows` rows of `width` pixels starting at `firstRow` (rows at the
// working-buffer pitch) into `counts`. The one-channel form counts the first
// sample of each pixel into the luma bins only (the colour bins are left as
// they are); the three-channel form counts luma (0.299 R + 0.587 G + 0.114 B,
// truncated) and each colour. A sample's bin is sample >> (bitDepth - 8),
// never above 255 even for samples beyond the bit depth. With `publish` the
// counts are also stored in params.published under params.histoMutex.
// The Bgr twins read red at position 2 and blue at position 0.
void CalcHistogramUshort(const HistogramParams& params, bool oneChannel, const uint16_t* firstRow,
                         uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts);
void CalcHistogramUshortBgr(const HistogramParams& params, bool oneChannel,
                            const uint16_t* firstRow, uint32_t width, uint32_t rows, bool publish,
                            HistogramCounts& counts);
void CalcHistogramByte(const HistogramParams& params, bool oneChannel, const uint8_t* firstRow,
                       uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts);
void CalcHistogramByteBgr(const HistogramParams& params, bool oneChannel, const uint8_t* firstRow,
                          uint32_t width, uint32_t rows, bool publish, HistogramCounts& counts);

// Adds the counts of the strips bin by bin and stores the sums in `published`
// under `mutex` (one-channel data: the luma sums into all four arrays).
void PublishHistogram(const HistogramCounts* strips, size_t stripCount, bool oneChannel,
                      std::mutex& mutex, PlHistogram& published);

}  // namespace vandrel
