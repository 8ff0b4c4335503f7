#pragma once
// One kind of video file: opened with the frame size and byte order, fed
// 24-bit frames (rows padded to 4 bytes) with their stamps in milliseconds
// from the first frame, finished once. The writer calls Write and Finish on
// its own thread.
#include <cstdint>
#include <memory>
#include <string>

namespace vandrelnam {

// The order of a pixel's three bytes: the program's frames are red first,
// a network camera's own frames blue first.
enum class PixelOrder { Rgb, Bgr };

struct VideoFormat {
    PixelOrder order = PixelOrder::Rgb;
    int width = 0;
    int height = 0;
    int fps = 25;
    int bitrate = 10000000;  // bits per second (H.264)
    int quality = 100;       // 1 to 100 (H.264)
};

// Bytes of one row of a 24-bit frame, padded to 4.
inline size_t PaddedRow(int width) {
    return (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
}

class VideoEncoder {
  public:
    virtual ~VideoEncoder() = default;
    // Creates the file; false (and no file left behind) when it cannot.
    virtual bool Open(const std::string& path, const VideoFormat& format) = 0;
    virtual bool Write(const uint8_t* frame, uint32_t stampMs) = 0;
    // Completes the file; nothing is written after it.
    virtual bool Finish() = 0;
};

std::unique_ptr<VideoEncoder> MakeSerEncoder();
std::unique_ptr<VideoEncoder> MakeMp4Encoder();
// The encoder the file name asks for: ".mp4" (any case) or SER.
std::unique_ptr<VideoEncoder> MakeEncoderFor(const std::string& path);

}  // namespace vandrelnam
