#pragma once
// The Linux capture backend: one generated capture device per USB video
// camera on the bus, with the frame sizes and formats its video-streaming
// descriptors list, streaming a test pattern at the format's frame rate (or
// a rate set here) on a worker thread of its own. Unique ids end in the
// eight hex digits of the vendor and product id.
#include <libusb.h>

#include <atomic>
#include <mutex>

#include "camera/uvc/uvc_capture_backend.h"

enum class UvcPattern {
    ColourBars,  // eight vertical bars: white, yellow, cyan, green, magenta, red, blue, black
    Gradient,    // red across, green down, blue moving with the frame count
};

// The pattern's pixel at (x, y) of a frame `width` x `height`, frame `n`, as BGRA.
void uvcPatternPixel(UvcPattern pattern, int x, int y, int width, int height, uint64_t n,
                     uint8_t bgra[4]);

class UvcGeneratorBackend : public UvcCaptureBackend {
  public:
    UvcGeneratorBackend();
    ~UvcGeneratorBackend() override;
    UvcGeneratorBackend(const UvcGeneratorBackend&) = delete;
    UvcGeneratorBackend& operator=(const UvcGeneratorBackend&) = delete;

    std::vector<UvcCaptureDeviceInfo> devices() override;
    std::unique_ptr<UvcCaptureDevice> open(const std::string& uniqueId) override;

    // For devices opened from now on.
    void setPattern(UvcPattern pattern) { m_pattern = pattern; }
    // 0: each format's own frame interval.
    void setFramesPerSecond(double fps) { m_fps = fps; }

  private:
    struct Listed {
        UvcCaptureDeviceInfo info;
        std::vector<double> fps;  // per format
    };
    std::vector<Listed> list();

    std::mutex m_mutex;
    libusb_context* m_context = nullptr;
    std::atomic<UvcPattern> m_pattern{UvcPattern::ColourBars};
    std::atomic<double> m_fps{0};
};
