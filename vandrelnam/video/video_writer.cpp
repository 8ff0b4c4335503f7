/*
 * Hands frames from the caller's thread to an encoder running on a thread of its own, so that
 * encoding does not hold the caller up. Write copies each frame into a pooled slot and queues it;
 * Run encodes the slots in queue order and returns them to the pool. One mutex guards the lists,
 * counters and flags, but is released during the copy and the encoding. Close ends intake, joins
 * the thread and then completes the file.
 */
#include "video/video_writer.h"

#include <algorithm>
#include <new>

#include "video/frame_copy.h"

namespace vandrelnam {

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::string& path, const VideoFormat& format) {
    if (format.width <= 0 || format.height <= 0 || path.empty()) return nullptr;
    std::unique_ptr<VideoEncoder> encoder = MakeEncoderFor(path);
    if (!encoder->Open(path, format)) return nullptr;
    return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(encoder), format));
}

// Open has refused sizes of zero or less, so frameBytes_ is not zero when the budget is divided by
// it.
VideoWriter::VideoWriter(std::unique_ptr<VideoEncoder> encoder, const VideoFormat& format)
    : encoder_(std::move(encoder)),
      frameBytes_(PaddedRow(format.width) * static_cast<size_t>(format.height)),
      slotLimit_(std::max(kFirstSlots, std::min(kMostSlots, kQueueBudgetBytes / frameBytes_))) {
    for (size_t i = 0; i < kFirstSlots; ++i) {
        slots_.push_back(std::make_unique<Slot>());
        slots_.back()->pixels.resize(frameBytes_);
        free_.push_back(slots_.back().get());
    }
    // Started last, because Run uses the lists at once.
    thread_ = std::thread(&VideoWriter::Run, this);
}

VideoWriter::~VideoWriter() {
    Close();
}

bool VideoWriter::Write(const uint8_t* frame, uint32_t ms) {
    Slot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_ || !frame) return false;
        if (!haveFirst_) {
            haveFirst_ = true;
            firstMs_ = ms;
        }
        slot = TakeSlot();
        if (!slot) {
            ++dropped_;
            return false;
        }
        ++copying_;
        // First stamp 4294967290 and ms 10 give 16.
        slot->stamp = ms - firstMs_;  // unsigned: a clock that wraps still counts on
    }
    // The slot is the caller's alone until it is queued; a new one gets its
    // memory here, outside the lock.
    try {
        // Does nothing for a slot that already has its full size.
        slot->pixels.resize(frameBytes_);
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(slot);
        --copying_;
        ++dropped_;
        return false;
    }
    CopyToSlot(slot->pixels.data(), frame, frameBytes_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(slot);
        // Lowered under the same lock that queues the slot, so Run cannot see an empty queue and
        // no copy while this frame is between the two.
        --copying_;
    }
    wake_.notify_one();
    return true;
}

VideoWriter::Slot* VideoWriter::TakeSlot() {
    // Needs the mutex held. Used slots go first; the pool grows only when none is free, and null
    // at the limit makes Write drop the frame.
    if (!free_.empty()) {
        Slot* slot = free_.front();
        free_.pop_front();
        return slot;
    }
    if (slots_.size() >= slotLimit_) return nullptr;
    slots_.push_back(std::make_unique<Slot>());
    return slots_.back().get();
}

void VideoWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !queued_.empty() || (closing_ && copying_ == 0); });
        if (queued_.empty()) return;  // closing, and no copy still on its way
        Slot* slot = queued_.front();
        queued_.pop_front();
        lock.unlock();
        // The slot is in neither list here, so no caller can overwrite it.
        const bool ok = encoder_->Write(slot->pixels.data(), slot->stamp);
        lock.lock();
        // A frame the encoder refuses counts as dropped and makes Close return false, yet later
        // frames are still tried.
        ok ? ++written_ : (failed_ = true, ++dropped_);
        free_.push_back(slot);
    }
}

bool VideoWriter::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return !failed_;
        closing_ = true;
        closed_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Only after the join, so the encoder is never used by two threads at once.
    const bool finished = encoder_->Finish();
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = failed_ || !finished;
    return !failed_;
}

uint32_t VideoWriter::written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

uint32_t VideoWriter::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

}  // namespace vandrelnam
