/*
 * Decodes one JPEG image per call with a decompressor handle that lives as long as the object.
 * Decode reads the header first, reports the size, checks the buffer against it and then writes
 * the rows.
 */
#include "mjpeg/mjpeg_decoder.h"

#include <turbojpeg.h>

#include <limits>

namespace vandrelnam {

MjpegDecoder::MjpegDecoder() : handle_(tjInitDecompress()) {}

MjpegDecoder::~MjpegDecoder() {
    if (handle_) tjDestroy(handle_);
}

int MjpegDecoder::Decode(const void* jpeg, size_t jpegSize, void* buffer, size_t size, int pitch,
                         int* width, int* height) {
    if (!handle_ || !jpeg || jpegSize == 0 || jpegSize > std::numeric_limits<unsigned long>::max())
        return -1;
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    auto* data = static_cast<const unsigned char*>(jpeg);
    if (tjDecompressHeader3(handle_, data, static_cast<unsigned long>(jpegSize), &w, &h,
                            &subsampling, &colourspace) != 0 ||
        w <= 0 || h <= 0)
        return -1;
    // Filled in before the buffer is checked, so a caller that gets -2 still learns the image
    // size.
    if (width) *width = w;
    if (height) *height = h;
    if (!buffer) return 0;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    // Width 5 gives 15 bytes, padded to (15 + 3) / 4 * 4 = 16.
    const size_t row = pitch > 0 ? static_cast<size_t>(pitch) : (rowBytes + 3) / 4 * 4;
    if (row < rowBytes || row > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        size < row * static_cast<size_t>(h))
        return -2;
    if (tjDecompress2(handle_, data, static_cast<unsigned long>(jpegSize),
                      static_cast<unsigned char*>(buffer), w, static_cast<int>(row), h, TJPF_BGR,
                      0) != 0)
        return -3;
    return 0;
}

}  // namespace vandrelnam
