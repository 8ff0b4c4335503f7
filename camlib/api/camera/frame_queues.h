#pragma once
// The output side of a camera: processed-frame buffers circulating between the
// back queue (empty buffers for the pipeline), the pull queue (video frames
// waiting for the caller) and the still queue, plus a stack of spare buffers
// for stills. All of it is guarded by the frame-queue mutex; the back
// condition wakes a pipeline thread waiting for a back buffer. Each entry owns
// its buffer, so a buffer is freed exactly once wherever it is when the
// stream ends.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "api/camera/entry_ring.h"
#include "base/aligned_buffer.h"
#include "vandrelcam.h"

namespace vandrel {

// Row length of a processed image: width × bits / 8, padded to 4 bytes.
constexpr uint64_t RowBytes(uint64_t width, uint32_t bits) {
    return ((width * bits + 31) & ~uint64_t{31}) / 8;
}
// Output bits of the RGB option 0..5 (24, 48, 32, 8, 16, 64); 0 beyond.
uint32_t OutputBitsOfRgb(uint32_t rgb);
// A back buffer holds the current resolution either way round.
uint64_t BackBufferSize(OrvixcamResolution current, uint32_t bits);
// A spare buffer holds a raw or processed still of the largest resolution.
uint64_t SpareBufferSize(OrvixcamResolution largest, uint32_t bits);

struct FrameQueueEntry {
    AlignedBuffer buffer;
    OrvixcamFrameInfo info{};
    uint8_t pixelFormat = 0;
    uint8_t spare = 0;  // 1: the buffer belongs to the spare-buffer stack
    uint8_t raw = 0;    // 1: raw sensor data
};

class FrameQueues {
  public:
    enum class Queue { kPull, kStill };

    // Pull mode start: `count` back buffers of `bytes`; a failed allocation
    // enters an entry without buffer. Every queue gets room for all the back
    // buffers, so frames moving between them allocate nothing.
    void AllocateBackBuffers(uint32_t count, size_t bytes);
    size_t BackCount() const;
    size_t QueuedCount(Queue queue) const;
    size_t SpareCount() const;

    // The most recently returned back buffer with its information zeroed,
    // waiting while `state` is `running`; each wait adds 1 to `waits`. An
    // entry without buffer means the state left running.
    FrameQueueEntry GetBackBuffer(const std::atomic<int>& state, int running,
                                  std::atomic<uint32_t>& waits);
    // A buffer the caller is done with goes back to the back queue.
    void ReturnBack(FrameQueueEntry entry);
    // Appends a processed video frame. With `keepNewestOnly` every frame still
    // waiting goes back to the back queue first (newest first); the count.
    uint32_t PushPull(FrameQueueEntry entry, bool keepNewestOnly);
    void PushStill(FrameQueueEntry entry);
    // A pulled still goes back where its buffer came from.
    void RecycleStill(FrameQueueEntry entry);

    // The oldest entry's information; false when the queue is empty.
    bool PeekOldest(Queue queue, OrvixcamFrameInfo& info) const;
    // The oldest entry, or an empty entry.
    FrameQueueEntry TakeOldest(Queue queue);

    // The top of the spare stack, or a new zero-filled buffer of `bytes`;
    // null when that allocation fails.
    AlignedBuffer GetSpareBuffer(size_t bytes);
    void PutSpareBuffer(AlignedBuffer buffer);  // null is ignored

    // ---- Buffers lent to a host (TakeVideoBuffer, TakeStillBuffer) ----
    // The oldest entry of `queue`, lent out: its fields, the buffer staying
    // owned here while the host holds its address; null data when the queue
    // is empty.
    struct LentFrame {
        uint8_t* data = nullptr;
        OrvixcamFrameInfo info{};
        uint8_t pixelFormat = 0;
        uint8_t still = 0;
        uint8_t raw = 0;
    };
    LentFrame Lend(Queue queue);
    // A lent buffer comes back: a back buffer of the present stream returns
    // to the back queue (waking a waiting pipeline thread), any other (a
    // spare still, or a buffer of a stream that has ended since) is freed.
    // False for an address that was not lent.
    bool GiveBack(const void* data);
    size_t LentCount() const;

    // Flush: waiting video frames go back to the back queue; their count.
    uint32_t RecyclePull();
    // A restart: waiting video frames go back to the back queue (newest
    // first), stills in back buffers too, stills in spare buffers are freed.
    void RecycleAtRestart();
    // Stop: every buffer is freed and every queue emptied; buffers a host
    // holds are freed when they come back.
    void FreeAll();

    void NotifyBack();

  private:
    EntryRing<FrameQueueEntry>& Of(Queue queue) { return queue == Queue::kPull ? pull_ : still_; }
    const EntryRing<FrameQueueEntry>& Of(Queue queue) const {
        return queue == Queue::kPull ? pull_ : still_;
    }
    void MoveAllPullToBackLocked();

    mutable std::mutex mutex_;  // the frame-queue mutex
    std::condition_variable backCondition_;
    EntryRing<FrameQueueEntry> back_;  // newest at the back
    EntryRing<FrameQueueEntry> pull_;  // oldest at the front
    EntryRing<FrameQueueEntry> still_;
    EntryRing<AlignedBuffer> spare_;  // a stack: top at the front
    // Entries out with a host, each with the stream it came from.
    struct Lent {
        FrameQueueEntry entry;
        uint32_t stream = 0;
    };
    std::vector<Lent> lent_;
    uint32_t stream_ = 0;  // counts the streams FreeAll ended
};

}  // namespace vandrel
