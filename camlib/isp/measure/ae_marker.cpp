/*
 * Complements the colour samples of a clipped rectangle, in place, on frames chosen by a counter
 * the caller keeps. Both entry points run one template, which counts the frame before it looks at
 * the buffer or the rectangle, so the blink keeps its rhythm through frames where nothing can be
 * drawn.
 */
#include "isp/measure/ae_marker.h"

#include <algorithm>
#include <cstddef>

namespace vandrel {
namespace {

// The unnamed pointer only selects the overload. The pitch is in samples, rounded up to an even
// number so that rows fill whole 4-byte units: 5 pixels of 3 channels give 16 samples, not 15.
size_t RowPitch(uint32_t width, uint32_t channels, const uint16_t*) {
    return (static_cast<size_t>(width) * channels + 1) / 2 * 2;
}
size_t RowPitch(uint32_t width, uint32_t channels, const uint8_t*) {
    return (static_cast<size_t>(width) * channels + 3) / 4 * 4;
}

// Counts the frame; true when this one shows the marker.
bool MarkerShows(int32_t& markerCounter) {
    // Unsigned arithmetic lets the counter wrap without signed overflow.
    const uint32_t n = static_cast<uint32_t>(markerCounter);
    markerCounter = static_cast<int32_t>(n + 1);
    return (n & 3) != 0;
}

struct Span {
    uint32_t left, top, right, bottom;  // inclusive, inside the frame
};

bool ClipToFrame(const AeMarkerParams& p, Span& span) {
    if (p.width == 0 || p.height == 0) return false;
    // 64 bits hold both the signed rectangle and the unsigned frame size, so negative edges
    // compare correctly.
    const int64_t left = std::max<int64_t>(p.aeRect[0], 0);
    const int64_t top = std::max<int64_t>(p.aeRect[1], 0);
    const int64_t right = std::min<int64_t>(p.aeRect[2], int64_t{p.width} - 1);
    const int64_t bottom = std::min<int64_t>(p.aeRect[3], int64_t{p.height} - 1);
    // Also catches a rectangle wholly outside the frame, since clipping then crosses its edges.
    if (left > right || top > bottom) return false;
    span = {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
            static_cast<uint32_t>(bottom)};
    return true;
}

template <typename Sample>
void InvertRect(const AeMarkerParams& params, int32_t& markerCounter, Sample* buffer,
                uint32_t maxValue) {
    if (!MarkerShows(markerCounter) || !buffer) return;
    Span span;
    if (!ClipToFrame(params, span)) return;
    const uint32_t step = params.channels ? params.channels : 1;
    const uint32_t colours = std::min<uint32_t>(step, 3);
    const size_t pitch = RowPitch(params.width, step, buffer);
    for (uint32_t y = span.top; y <= span.bottom; ++y) {
        Sample* row = buffer + (params.height - 1 - y) * pitch;
        for (uint32_t x = span.left; x <= span.right; ++x) {
            Sample* pixel = row + static_cast<size_t>(x) * step;
            for (uint32_t c = 0; c < colours; ++c)
                pixel[c] = static_cast<Sample>(pixel[c] < maxValue ? maxValue - pixel[c] : 0);
        }
    }
}

}  // namespace

void InvertRectUshort(const AeMarkerParams& params, int32_t& markerCounter, uint16_t* buffer) {
    // The clamp keeps the shift defined and the maximum within 16 bits.
    const uint32_t depth = std::clamp<uint32_t>(params.bitDepth, 1, 16);
    InvertRect(params, markerCounter, buffer, (1u << depth) - 1);
}

void InvertRectByte(const AeMarkerParams& params, int32_t& markerCounter, uint8_t* buffer) {
    InvertRect(params, markerCounter, buffer, 255);
}

}  // namespace vandrel
