#pragma once
// The brightness measures of the automatic exposure: the mean of a rectangle
// of a raw frame on the 8-bit scale, taken as the plain average, as the mean
// of its brightest samples, from YUV luma, from GMCY bytes or from the sums
// the camera sends behind the pixels.
//
// Every measure reads the frame as it came from the camera, rows unpadded.
// The rectangle is given top-down, as it lies in the delivered picture, and
// the frame says in which order its memory holds the picture's rows, so the
// measure reads where the rectangle is seen. The rectangle must lie inside
// the frame and be non-empty.
#include <cstdint>

namespace vandrel {

// Left, top, right, bottom in image pixels; right and bottom exclusive.
struct MeasureRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint64_t Pixels() const {
        return static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    }
};

// A raw frame of width x height samples. Its first row in memory is the
// picture's top row, or its bottom row when `bottomUp` is set.
template <typename T>
struct MeasureFrame {
    const T* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;
};

// Mean of the brightest `percent` (1 to 99) per cent of the rectangle's
// samples, at least one sample, the last bin counted partially. `histogram`
// holds 2^bits counters (256 for bytes) and is cleared first; a sample beyond
// the depth counts in the top bin. Samples of more than 8 bits are scaled
// down by 2^(bits - 8).
uint32_t PeakAverageIntensityByte(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                  uint32_t percent, uint32_t* histogram);
uint32_t PeakAverageIntensityUshort(const MeasureFrame<uint16_t>& frame, const MeasureRect& rect,
                                    uint32_t percent, uint8_t bits, uint32_t* histogram);
// The same on a frame still packed two 12-bit samples in three bytes (rows of
// width x 3 / 2 bytes, width even): B0 | (B1 & 0x0F) << 8 and B1 >> 4 | B2 << 4.
uint32_t PeakAverageIntensityPacked12(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                      uint32_t percent, uint32_t* histogram4096);

// Sum of the rectangle's samples over its pixel count, scaled as above.
uint32_t GetAverageIntensityByte(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect);
uint32_t GetAverageIntensityUshort(const MeasureFrame<uint16_t>& frame, const MeasureRect& rect,
                                   uint8_t bits);
uint32_t GetAverageIntensityPacked12(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect);

// Packed YUV of two bytes a pixel (rows of 2 x width bytes): the mean of
// luma[Y] over the rectangle, negative sums counting as 0. VUYY (format 6)
// carries the Y of pixels 2k and 2k + 1 in bytes 2 and 3 of group k; UYVY
// (format 11) the Y of each pixel in its second byte.
enum class YuvLayout : uint8_t { kVuyy, kUyvy };
uint32_t GetAverageIntensityYuv(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect,
                                YuvLayout layout, const int32_t luma[256]);

// GMCY: per row, right - left consecutive bytes from byte 2 x left of a row
// of `width` bytes, summed; the mean of them times 3 / 2. Bytes beyond the
// row are not read (the centre fifth ends exactly at the row's end). -1 when
// no byte of the rectangle lies in its rows.
int32_t GetAverageIntensityGmcy(const MeasureFrame<uint8_t>& frame, const MeasureRect& rect);

// The camera's red, green and blue sums over `pixels` pixels: the luma mean
// (0.299, 0.587, 0.114), scaled down by 2^(bits - 8) above 8 bits, truncated
// and saturated at the int32 range (0 for a sum that is not a number).
int32_t GetAverageIntensityIsp(const int64_t sums[3], uint64_t pixels, uint8_t bits);

}  // namespace vandrel
