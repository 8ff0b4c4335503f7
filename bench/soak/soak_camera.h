#pragma once
// A simulated Model06 on the simulated bus, opened through the C interface
// with the real model table and pipeline (640 x 480, 24-bit RGB), pulled
// frame by frame as a host would: the event says a frame is there, the pull
// copies it out.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vandrelcam.h"

namespace vandrel::bench {

class SoakCamera {
  public:
    static constexpr unsigned kWidth = 640, kHeight = 480;
    SoakCamera();
    ~SoakCamera();
    SoakCamera(const SoakCamera&) = delete;
    SoakCamera& operator=(const SoakCamera&) = delete;

    bool Opened() const { return h_ != nullptr; }
    bool Start();
    // Stops the stream; the seconds it took.
    double Stop();
    // Waits for the next frame and pulls it; the seconds the pull took, or a
    // negative value when no frame came.
    double PullNext();
    size_t FrameBytes() const { return frame_.size(); }

  private:
    static void OnEvent(unsigned code, void* context);

    HVandrelcam h_ = nullptr;
    std::vector<uint8_t> frame_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    uint64_t images_ = 0, taken_ = 0;
};

// Resident memory and heap in use, in bytes.
struct MemoryUse {
    uint64_t resident = 0, heap = 0;
};
MemoryUse MemoryNow();

}  // namespace vandrel::bench
