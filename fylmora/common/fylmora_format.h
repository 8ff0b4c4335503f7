#pragma once
// Raw interleaved frame buffers of the camera side and the 8-bit, 3-channel,
// red-first matrices the engines work on.
#include <opencv2/core.hpp>

namespace fylmora {

// Layout of one raw frame buffer: unsigned interleaved samples, rows top to
// bottom, red first. The underlying type is fixed so that any int the caller
// hands over is a valid value; every value but 1, 2 and 3 reads as FormatRgb24.
enum eFylmoraFormat : int {
    FormatRgb24 = 0,   // 3 x 8 bits
    FormatRgb48 = 1,   // 3 x 16 bits, machine byte order
    FormatRgba32 = 2,  // 4 x 8 bits, the fourth sample dropped on input
    FormatRgba64 = 3,  // 4 x 16 bits, machine byte order
};

// Bits per pixel of a format (24, 48, 32 or 64).
int formatBitsPerPixel(eFylmoraFormat format);

// Bytes from one row start to the next when the caller gives none: rows are
// padded to a multiple of 4 bytes.
int defaultStride(int width, int bitsPerPixel);

// The working matrix (CV_8UC3; CV_64FC3 for a 16-bit format when `eightBit` is
// false) of a raw buffer of `height` rows `stride` bytes apart (0: the
// default). Format 0 shares the caller's buffer, the others own their memory.
// A null `data` with pixels, or an odd stride for a 16-bit format, raises
// cv::Exception.
cv::Mat infmtmat(eFylmoraFormat format, void* data, int width, int height, int stride,
                 bool eightBit);

// A working matrix laid out as `format`: format 0 is `image` itself (shared
// pixels), the others a continuous copy (16-bit samples x 257 when `eightBit`;
// the fourth sample at its largest value).
cv::Mat outfmtmat(eFylmoraFormat format, const cv::Mat& image, bool eightBit);

}  // namespace fylmora
