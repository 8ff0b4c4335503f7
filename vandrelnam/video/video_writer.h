#pragma once
// A video file written off the caller's thread: Write copies the frame into
// one of a fixed set of slots and returns; the writer's thread encodes the
// slots in order. With every slot taken the frame is dropped and counted.
// Close writes what is queued, completes the file and joins the thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "video/video_encoder.h"

namespace vandrelnam {

class VideoWriter {
  public:
    static constexpr size_t kSlots = 8;

    // Null when the file cannot be made; the file exists when it returns.
    static std::unique_ptr<VideoWriter> Open(const std::string& path, const VideoFormat& format);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // False when the frame was dropped (no free slot, or closed).
    bool Write(const uint8_t* frame, uint32_t ms);
    // True when every queued frame was written and the file completed.
    bool Close();

    uint32_t written() const;
    uint32_t dropped() const;
    size_t frameBytes() const { return frameBytes_; }

  private:
    struct Slot {
        std::vector<uint8_t> pixels;
        uint32_t stamp = 0;
    };
    VideoWriter(std::unique_ptr<VideoEncoder> encoder, const VideoFormat& format);
    void Run();

    std::unique_ptr<VideoEncoder> encoder_;
    size_t frameBytes_;
    std::vector<Slot> slots_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Slot*> free_;
    std::deque<Slot*> queued_;
    int copying_ = 0;  // slots taken by Write and not yet queued
    bool closing_ = false;
    bool closed_ = false;
    bool haveFirst_ = false;
    uint32_t firstMs_ = 0;
    uint32_t written_ = 0;
    uint32_t dropped_ = 0;
    bool failed_ = false;
    std::thread thread_;
};

}  // namespace vandrelnam
