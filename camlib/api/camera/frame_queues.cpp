/*
 * Keeps processed-frame buffers circulating: a pipeline thread takes an empty one from the back
 * queue and pushes it filled to the pull or still queue, and a reader takes or borrows it and
 * later hands it back. One mutex guards the queues, the lent list and the stream counter, and
 * waiting threads are signalled after it is released. A thread inside GetBackBuffer leaves without
 * a buffer only when the state changes, so whoever changes the state has to call NotifyBack
 * afterwards.
 */
#include "api/camera/frame_queues.h"

#include <algorithm>
#include <cstring>

namespace vandrel {

uint32_t OutputBitsOfRgb(uint32_t rgb) {
    constexpr uint32_t kBits[] = {24, 48, 32, 8, 16, 64};
    return rgb < 6 ? kBits[rgb] : 0;
}

// Row padding can make the two orientations differ. For 5 x 2 pixels at 24 bits, the rows are 15
// bytes padded to 16, giving 32 in all; turned, they are 6 padded to 8, giving 40, so 40 is
// returned.
uint64_t BackBufferSize(OrvixcamResolution current, uint32_t bits) {
    return std::max(RowBytes(current.width, bits) * current.height,
                    RowBytes(current.height, bits) * current.width);
}

uint64_t SpareBufferSize(OrvixcamResolution largest, uint32_t bits) {
    // Eight bytes per pixel matches the widest output, 64 bits. The 64-bit literal comes first so
    // that the product is not computed in 32 bits.
    const uint64_t raw = uint64_t{8} * largest.width * largest.height;
    return std::max(raw, BackBufferSize(largest, bits));
}

void FrameQueues::AllocateBackBuffers(uint32_t count, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t i = 0; i < count; ++i) {
        FrameQueueEntry entry;
        entry.buffer = AllocateAligned(bytes);
        back_.push_back(std::move(entry));
    }
    back_.Reserve(back_.size());
    pull_.Reserve(back_.size());
    still_.Reserve(back_.size());
    // Buffers of earlier streams may still be out with a host, so their entries are added to the
    // room for this stream's.
    lent_.reserve(lent_.size() + back_.size());
}

size_t FrameQueues::BackCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return back_.size();
}

size_t FrameQueues::QueuedCount(Queue queue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Of(queue).size();
}

size_t FrameQueues::SpareCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return spare_.size();
}

FrameQueueEntry FrameQueues::GetBackBuffer(const std::atomic<int>& state, int running,
                                           std::atomic<uint32_t>& waits) {
    std::unique_lock<std::mutex> lock(mutex_);
    // State and queue are tested again after each wakeup, which covers spurious ones and a buffer
    // taken by another thread. The state comes first, so a stop wins even when buffers are
    // available.
    while (state.load() == running) {
        if (!back_.empty()) {
            FrameQueueEntry entry = back_.pop_back();
            // Only the information is cleared; pixelFormat, spare and raw keep the values the
            // entry came back with.
            entry.info = OrvixcamFrameInfo{};
            return entry;
        }
        waits.fetch_add(1, std::memory_order_relaxed);
        backCondition_.wait(lock);
    }
    return FrameQueueEntry{};
}

void FrameQueues::ReturnBack(FrameQueueEntry entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        back_.push_back(std::move(entry));
    }
    backCondition_.notify_all();
}

void FrameQueues::MoveAllPullToBackLocked() {
    // The caller holds mutex_. Frames 1, 2, 3 are appended to back_ as 3, 2, 1, so GetBackBuffer
    // hands out the buffer of frame 1 first.
    while (!pull_.empty()) {
        back_.push_back(pull_.pop_back());
    }
}

uint32_t FrameQueues::PushPull(FrameQueueEntry entry, bool keepNewestOnly) {
    uint32_t moved = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recycling comes before the push; the other way round, the new frame would be recycled
        // too.
        if (keepNewestOnly) {
            moved = static_cast<uint32_t>(pull_.size());
            MoveAllPullToBackLocked();
        }
        pull_.push_back(std::move(entry));
    }
    if (moved) backCondition_.notify_all();
    return moved;
}

void FrameQueues::PushStill(FrameQueueEntry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    still_.push_back(std::move(entry));
}

void FrameQueues::RecycleStill(FrameQueueEntry entry) {
    if (entry.spare) {
        PutSpareBuffer(std::move(entry.buffer));
        return;
    }
    ReturnBack(std::move(entry));
}

// The result is a copy. The lock is free again before any later TakeOldest, so another thread may
// have removed that entry by then.
bool FrameQueues::PeekOldest(Queue queue, OrvixcamFrameInfo& info) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& q = Of(queue);
    if (q.empty()) return false;
    info = q.front().info;
    return true;
}

FrameQueueEntry FrameQueues::TakeOldest(Queue queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& q = Of(queue);
    if (q.empty()) return FrameQueueEntry{};
    return q.pop_front();
}

FrameQueues::LentFrame FrameQueues::Lend(Queue queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& q = Of(queue);
    if (q.empty()) return LentFrame{};
    // The stream number is stored with the entry so that GiveBack can tell whether the buffer
    // still belongs to the running stream.
    Lent lent{q.pop_front(), stream_};
    LentFrame frame;
    // GiveBack finds the entry by this address, so it has to stay the same while the entry moves
    // into and within lent_.
    frame.data = lent.entry.buffer.get();
    frame.info = lent.entry.info;
    frame.pixelFormat = lent.entry.pixelFormat;
    frame.still = queue == Queue::kStill ? 1 : 0;
    frame.raw = lent.entry.raw;
    lent_.push_back(std::move(lent));
    return frame;
}

bool FrameQueues::GiveBack(const void* data) {
    bool toBack = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = std::find_if(lent_.begin(), lent_.end(), [data](const Lent& lent) {
            return lent.entry.buffer.get() == data;
        });
        if (it == lent_.end()) return false;
        // Moved to a local first, so a buffer that does not join back_ is freed when the local
        // goes out of scope.
        Lent lent = std::move(*it);
        lent_.erase(it);
        // A buffer of an ended stream may be of another size than the
        // present stream's; a spare one never joins the back queue.
        toBack = lent.stream == stream_ && !lent.entry.spare;
        if (toBack) back_.push_back(std::move(lent.entry));
    }
    if (toBack) backCondition_.notify_all();
    return true;
}

size_t FrameQueues::LentCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lent_.size();
}

AlignedBuffer FrameQueues::GetSpareBuffer(size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            // A reused buffer keeps its old contents and is not compared with `bytes`, so callers
            // must ask for one size as long as the stack holds buffers.
            return spare_.pop_front();
        }
    }
    // Allocating and zeroing run without the mutex, so a large buffer does not hold up the other
    // queues.
    AlignedBuffer fresh = AllocateAligned(bytes);
    if (fresh) std::memset(fresh.get(), 0, bytes);
    return fresh;
}

void FrameQueues::PutSpareBuffer(AlignedBuffer buffer) {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_front(std::move(buffer));
}

uint32_t FrameQueues::RecyclePull() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto moved = static_cast<uint32_t>(pull_.size());
    MoveAllPullToBackLocked();
    return moved;
}

// Lent buffers are left alone and stream_ does not change, so those from back buffers can still
// return to the back queue.
void FrameQueues::RecycleAtRestart() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        MoveAllPullToBackLocked();
        while (!still_.empty()) {
            FrameQueueEntry entry = still_.pop_front();
            if (!entry.spare) back_.push_back(std::move(entry));
        }  // spare buffers among them are freed here
    }
    NotifyBack();
}

void FrameQueues::FreeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Raised in the same hold that empties the queues. A buffer lent in stream 3 comes back when
    // stream_ is 4, fails the comparison in GiveBack and is freed. lent_ is not cleared, because
    // hosts still hold those addresses.
    ++stream_;
    spare_.clear();
    still_.clear();
    back_.clear();
    pull_.clear();
}

void FrameQueues::NotifyBack() {
    // Taking the mutex orders this with a waiter's state test: the waiter
    // either sees the new state or is already waiting when notified.
    { std::lock_guard<std::mutex> lock(mutex_); }
    backCondition_.notify_all();
}

}  // namespace vandrel
