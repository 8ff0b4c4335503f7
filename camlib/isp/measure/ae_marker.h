#pragma once
// The blinking marker that shows the auto-exposure rectangle in the live
// picture: the rectangle's pixels complemented on three frames of every four.
#include <cstdint>

namespace vandrel {

// What the marker reads of the pipeline.
struct AeMarkerParams {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 3;    // samples per pixel: 1, 3 or 4 (a fourth is never touched)
    uint8_t bitDepth = 8;    // significant bits of a 16-bit sample
    int32_t aeRect[4] = {};  // left, top, right, bottom in image pixels from the top, inclusive
};

// Reads the frame counter and stores it plus one; a count that is a multiple
// of 4 leaves the frame unmarked. Otherwise each colour sample v inside the
// rectangle (clipped to the frame) becomes (2^bitDepth - 1) - v, or 0 for a
// sample beyond the depth. The working buffer is bottom-up: image line y is
// buffer row height - 1 - y.
void InvertRectUshort(const AeMarkerParams& params, int32_t& markerCounter, uint16_t* buffer);
void InvertRectByte(const AeMarkerParams& params, int32_t& markerCounter, uint8_t* buffer);

}  // namespace vandrel
