#pragma once
// White balance of an image the caller holds, without a camera: the mean of
// a rectangle decides three gains, and every sample of the image is scaled.
#include <cstdint>

namespace vandrel {

// `image`: width x height pixels of three samples (the middle one green),
// bottom-up, rows padded to 4 bytes; bytes when bits <= 8, else 16-bit
// samples of `bits` (9..16) bits. The rectangle is top-down, right and bottom
// exclusive. 0 when the image was balanced, 1 when it was left unchanged
// (degenerate rectangle or means, equal means, or unusable arguments).
int32_t AwbOnceImage(void* image, int width, int height, int left, int top, int right, int bottom,
                     int bits);

}  // namespace vandrel
