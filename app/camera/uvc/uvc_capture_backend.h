#pragma once
// The layer between the UVC capture logic and the platform's video capture:
// the capture devices with their unique ids and formats, one opened device's
// active format, start and stop, and its frames delivered on one worker
// thread of the device: 32-bit BGRA, packed RGB or BGR, or the camera's own
// Motion-JPEG. Linux has V4L2 (uvc_v4l2_backend) and, for what it tests, a
// frame generator over the USB bus (uvc_generator_backend).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t uvcFourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}
// Motion-JPEG, as capture formats name it.
constexpr uint32_t kUvcFourccMjpeg = uvcFourcc('d', 'm', 'b', '1');

struct UvcFormat {
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;
};

enum class UvcPixels : uint8_t {
    Bgra,   // 4 bytes a pixel: B, G, R, A
    Rgb24,  // 3 bytes a pixel: R, G, B
    Bgr24,  // 3 bytes a pixel: B, G, R
    Mjpeg,  // one JPEG image of `bytes` bytes; its header tells the size
};

// One frame: rows of `width` pixels, `bytesPerRow` apart, or a JPEG image.
struct UvcFrame {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    UvcPixels pixels = UvcPixels::Bgra;
    size_t bytes = 0;  // Motion-JPEG: the image's length
};

struct UvcCaptureDeviceInfo {
    std::string uniqueId;
    std::vector<UvcFormat> formats;
    int activeFormat = 0;
};

class UvcCaptureDevice {
  public:
    using FrameHandler = std::function<void(const UvcFrame&)>;

    virtual ~UvcCaptureDevice() = default;
    virtual std::vector<UvcFormat> formats() const = 0;
    virtual int activeFormat() const = 0;
    // An index outside the list changes nothing.
    virtual void setActiveFormat(int index) = 0;
    // Called on the device's worker thread, one frame at a time; the frame's
    // memory is valid during the call only. Set it before start.
    virtual void setFrameHandler(FrameHandler handler) = 0;
    virtual bool start() = 0;
    // Returns once no frame handler runs any more (when called from the
    // handler itself, delivery ends after it returns).
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

class UvcCaptureBackend {
  public:
    virtual ~UvcCaptureBackend() = default;
    // The video capture devices, in the platform's order.
    virtual std::vector<UvcCaptureDeviceInfo> devices() = 0;
    // The device of that unique id, or null when it is gone or cannot be used.
    virtual std::unique_ptr<UvcCaptureDevice> open(const std::string& uniqueId) = 0;
};
