/*
 * Turns padded images by 90, 180 or 270 degrees inside their own buffer. Quarter turns go through
 * Turn, which copies the frame to the scratch and lets QuarterTurn write the pixels back in the
 * new layout. Half turns go through HalfTurn, which swaps pixels directly without a scratch. The
 * public functions fix the sample type and direction, and WithSamples makes the sample count a
 * constant for the inner loops.
 */
#include "isp/output/rotate.h"

#include <algorithm>
#include <cstring>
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

// Tiles keep both the rows read and the rows written in cache.
constexpr int kTile = 64;

// dest(row, pixel) = source(x, r), with row and pixel as the turn places them.
template <typename T, int Samples, bool Rotate90>
void QuarterTurn(const T* source, T* dest, int width, int height, size_t inPitch, size_t outPitch) {
    // The tiles are clipped at the edges: with height 100 the row ranges are 0 to 63 and 64 to 99.
    for (int r0 = 0; r0 < height; r0 += kTile) {
        const int r1 = std::min(height, r0 + kTile);
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int x1 = std::min(width, x0 + kTile);
            for (int x = x0; x < x1; ++x) {
                // For a 4 x 3 frame, source pixel (0, 0) goes to row 3, pixel 0 with Rotate90, and
                // to row 0, pixel 2 otherwise.
                const int destRow = Rotate90 ? width - 1 - x : x;
                T* out = dest + outPitch * destRow;
                for (int r = r0; r < r1; ++r) {
                    const int destPixel = Rotate90 ? r : height - 1 - r;
                    pixel_ops::CopyPixel<T, Samples>(
                        out + static_cast<size_t>(destPixel) * Samples,
                        source + inPitch * r + static_cast<size_t>(x) * Samples);
                }
            }
        }
    }
}

template <typename T, bool Rotate90>
bool Turn(T* data, RotateBuffer& scratch, int width, int height, int samples) {
    if (width <= 0 || height <= 0) return true;
    // Checked before anything is copied, because WithSamples would skip the turn for such a count
    // and Turn would still report success.
    if (samples < 1 || samples > 4) return false;
    const size_t inPitch = PitchOf<T>(width, samples);
    const size_t outPitch = PitchOf<T>(height, samples);
    const size_t bytes = inPitch * height * sizeof(T);
    if (!scratch.Reserve(bytes)) return false;
    // The copy is needed because the turned pixels land on source pixels that have not been read
    // yet. Only pixels are written back, so padding in the turned layout keeps whatever bytes were
    // there.
    std::memcpy(scratch.data(), data, bytes);
    const T* source = reinterpret_cast<const T*>(scratch.data());
    pixel_ops::WithSamples(samples, [&](auto n) {
        QuarterTurn<T, decltype(n)::value, Rotate90>(source, data, width, height, inPitch,
                                                     outPitch);
    });
    return true;
}

template <typename T>
void HalfTurn(T* data, int width, int height, int samples) {
    if (width <= 0 || height <= 0) return;
    const size_t pitch = PitchOf<T>(width, samples);
    // A sample count outside 1 to 4 leaves the frame unchanged.
    pixel_ops::WithSamples(samples, [&](auto n) {
        constexpr int kSamples = decltype(n)::value;
        for (int i = 0; i < height / 2; ++i) {
            T* top = data + pitch * i;
            T* bottom = data + pitch * (height - 1 - i) + static_cast<size_t>(width - 1) * kSamples;
            // The top pointer runs right while the bottom one runs left, over the full width,
            // since the two rows are distinct.
            for (int x = 0; x < width; ++x, top += kSamples, bottom -= kSamples) {
                pixel_ops::SwapPixel<T, kSamples>(top, bottom);
            }
        }
        // The middle row is its own partner; the full-width loop above would swap each of its
        // pairs twice and so undo itself.
        if (height & 1) pixel_ops::ReverseRow<T, kSamples>(data + pitch * (height / 2), width);
    });
}

}  // namespace

bool Rotate90Ushort(uint16_t* data, RotateBuffer& scratch, int width, int height, int samples) {
    return Turn<uint16_t, true>(data, scratch, width, height, samples);
}

bool Rotate90Byte(uint8_t* data, RotateBuffer& scratch, int width, int height, int samples) {
    return Turn<uint8_t, true>(data, scratch, width, height, samples);
}

bool Rotate270Ushort(uint16_t* data, RotateBuffer& scratch, int width, int height, int samples) {
    return Turn<uint16_t, false>(data, scratch, width, height, samples);
}

bool Rotate270Byte(uint8_t* data, RotateBuffer& scratch, int width, int height, int samples) {
    return Turn<uint8_t, false>(data, scratch, width, height, samples);
}

void Rotate180Ushort(uint16_t* data, int width, int height, int samples) {
    HalfTurn(data, width, height, samples);
}

void Rotate180Byte(uint8_t* data, int width, int height, int samples) {
    HalfTurn(data, width, height, samples);
}

}  // namespace vandrel
