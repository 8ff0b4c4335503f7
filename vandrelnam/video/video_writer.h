#pragma once
// A video file written off the caller's thread: Write copies the frame into
// a free slot and returns; the writer's thread encodes the slots in order.
// While the encoder lags the queue grows, up to a memory budget, so a
// moment's delay costs no frame; with every slot of the budget taken the
// frame is dropped and counted. Close writes what is queued, completes the
// file and joins the thread.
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
    // Slots made at open, and the most the queue may hold in memory.
    static constexpr size_t kFirstSlots = 8;
    static constexpr size_t kQueueBudgetBytes = size_t{128} << 20;
    static constexpr size_t kMostSlots = 1024;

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
    // How many frames may wait for the encoder at once.
    size_t queueLimit() const { return slotLimit_; }

  private:
    struct Slot {
        std::vector<uint8_t> pixels;
        uint32_t stamp = 0;
    };
    VideoWriter(std::unique_ptr<VideoEncoder> encoder, const VideoFormat& format);
    void Run();
    // A free slot, a new one while the budget allows, else null (the frame
    // is dropped). Called with the lock held.
    Slot* TakeSlot();

    std::unique_ptr<VideoEncoder> encoder_;
    size_t frameBytes_;
    size_t slotLimit_;
    std::vector<std::unique_ptr<Slot>> slots_;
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
