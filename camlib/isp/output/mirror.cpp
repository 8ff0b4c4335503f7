/*
 * Mirrors and flips padded images in place, with one set of templates for 8-bit and 16-bit
 * samples. The public functions pick the sample type; the reversal within a row and the swap of
 * two rows are done by pixel_ops.
 */
#include "isp/output/mirror.h"

#include <algorithm>
#include <type_traits>

#include "isp/frame_pitch.h"
#include "isp/output/pixel_ops.h"

namespace vandrel {

namespace {

template <typename T>
size_t PitchOf(int width, int samples) {
    return std::is_same<T, uint8_t>::value ? BytePitch(width, samples)
                                           : UshortPitch(width, samples);
}

template <typename T>
void FlipRows(int width, int height, T* data, int samples) {
    const size_t pitch = PitchOf<T>(width, samples);
    for (int i = 0; i < height / 2; ++i) {
        // The pitch counts samples, so the byte length needs sizeof(T). With height 5, rows 0 and
        // 1 swap with rows 4 and 3.
        pixel_ops::SwapRows(data + pitch * i, data + pitch * (height - 1 - i), pitch * sizeof(T));
    }
}

template <typename T>
void Mirror(uint8_t bits, int width, int height, T* data, int samples) {
    if (width <= 0 || height <= 0) return;
    if (bits & kMirrorLeftRight) {
        const size_t pitch = PitchOf<T>(width, samples);
        // A sample count outside 1 to 4 runs no reversal here, while the row flip below still
        // takes place.
        pixel_ops::WithSamples(samples, [&](auto n) {
            for (int y = 0; y < height; ++y) {
                pixel_ops::ReverseRow<T, decltype(n)::value>(data + pitch * y, width);
            }
        });
    }
    if (bits & kMirrorRows) FlipRows(width, height, data, samples);
}

}  // namespace

void MirrorUshort(uint8_t mirrorBits, int width, int height, uint16_t* data, int samples) {
    Mirror(mirrorBits, width, height, data, samples);
}

void MirrorByte(uint8_t mirrorBits, int width, int height, uint8_t* data, int samples) {
    Mirror(mirrorBits, width, height, data, samples);
}

void FlipRowsUshort(int width, int height, uint16_t* data, int samples) {
    if (width > 0 && height > 0) FlipRows(width, height, data, samples);
}

void FlipRowsByte(int width, int height, uint8_t* data, int samples) {
    if (width > 0 && height > 0) FlipRows(width, height, data, samples);
}

}  // namespace vandrel
