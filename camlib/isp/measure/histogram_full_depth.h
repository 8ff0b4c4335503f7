#pragma once
// The full-depth histogram handed, frame by frame, to the callback a caller
// installs: 2^bitDepth bins per channel, no shift.
#include <cstdint>

namespace vandrel {

// counts; bitDepth, with 0x8000 added for one-channel data; the caller's context.
// The counts live only for the duration of the call.
using FullDepthHistogramCallback = void (*)(const uint32_t* counts, uint32_t word, void* context);

struct FullDepthHistogramParams {
    uint8_t bitDepth = 8;  // significant bits per sample, at most 16 (8 in the 8-bit pipeline)
    uint8_t channels = 3;  // samples per pixel: 1, 3 or 4
};

// One-channel form: 2^bitDepth counts of each pixel's first sample, word
// bitDepth | 0x8000. Three-channel form: 3 x 2^bitDepth counts, red bins first,
// then green, then blue, word bitDepth. Samples beyond the bit depth count in
// the top bin. The Bgr twins read red at position 2 and blue at position 0.
// Nothing is called when the counts cannot be allocated.
void HistogramCallbackUshort(const FullDepthHistogramParams& params, const uint16_t* firstRow,
                             uint32_t width, uint32_t rows, bool oneChannel,
                             FullDepthHistogramCallback callback, void* context);
void HistogramCallbackUshortBgr(const FullDepthHistogramParams& params, const uint16_t* firstRow,
                                uint32_t width, uint32_t rows, bool oneChannel,
                                FullDepthHistogramCallback callback, void* context);
void HistogramCallbackByte(const FullDepthHistogramParams& params, const uint8_t* firstRow,
                           uint32_t width, uint32_t rows, bool oneChannel,
                           FullDepthHistogramCallback callback, void* context);
void HistogramCallbackByteBgr(const FullDepthHistogramParams& params, const uint8_t* firstRow,
                              uint32_t width, uint32_t rows, bool oneChannel,
                              FullDepthHistogramCallback callback, void* context);

}  // namespace vandrel
