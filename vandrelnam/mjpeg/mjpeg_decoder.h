#pragma once
// One MJPEG frame at a time into 24-bit BGR rows, on libjpeg-turbo.
#include <cstddef>
#include <cstdint>

namespace vandrelnam {

class MjpegDecoder {
  public:
    MjpegDecoder();
    ~MjpegDecoder();
    MjpegDecoder(const MjpegDecoder&) = delete;
    MjpegDecoder& operator=(const MjpegDecoder&) = delete;
    bool valid() const { return handle_ != nullptr; }

    // pitch 0: rows padded to 4 bytes. A null buffer only reports the size.
    // 0 decoded; -1 not a JPEG frame; -2 buffer too small; -3 decode failed.
    int Decode(const void* jpeg, size_t jpegSize, void* buffer, size_t size, int pitch, int* width,
               int* height);

  private:
    void* handle_;
};

}  // namespace vandrelnam
