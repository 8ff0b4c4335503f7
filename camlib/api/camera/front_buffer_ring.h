#pragma once
// The front-buffer ring of a camera: raw-frame buffers that travel from the
// grab side (the grab thread, or the network engine) to the pipeline thread on
// two lists, the free list and the filled list, under one mutex. The ring is
// built at each stream start and torn down at each stop.
#include <cstdint>
#include <vector>

#include "api/camera/frame_statistics.h"
#include "base/aligned_buffer.h"
#include "base/load_settings.h"
#include "base/signal_flag.h"
#include "pipeline/front_buffer.h"
#include "vandrelcam.h"

namespace vandrel {

// One raw frame as the grab side fills it and the pipeline reads it: the
// pipeline's own record, so a slot goes to the frame read and the delivery
// as it is.
using FrameRecord = FrontBuffer;

constexpr uint8_t kPixelFormatUnknown = kPixelFormatNone;  // not yet known

struct RingLinks {
    RingLinks* next = nullptr;
    RingLinks* prev = nullptr;
};

// One slot of the ring: the frame record, its list links (both null while a
// thread holds the slot) and the buffer it owns.
struct FrontSlot : RingLinks, FrameRecord {
    uint8_t status = 0;  // cleared when the slot is taken
    AlignedBuffer buffer;
};

// Bytes of one front buffer for the current resolution. `rawSize` is the
// model's raw-buffer size, `first` its largest resolution; a size that
// matches none of the model's layouts is used unchanged.
uint64_t FrontBufferSize(uint64_t modelFlags, OrvixcamResolution first, uint32_t rawSize,
                         uint32_t resolutionIndex, OrvixcamResolution current, uint8_t pixelFormat);

// Where the stream starts: the current resolution and pixel format.
struct RingStart {
    uint32_t resolutionIndex = 0;
    OrvixcamResolution resolution{0, 0};
    uint8_t pixelFormat = 0;
};

class FrontBufferImpl : public CFrameRate {
  public:
    static constexpr int32_t kMinLength = 2;
    static constexpr int32_t kMaxLength = 1024;
    // From this ring length on a processed buffer returns to the head of the
    // free list, so the most recently used memory is reused first.
    static constexpr int32_t kHeadReturnFrom = 5;

    using Allocator = AlignedBuffer (*)(size_t bytes);

    FrontBufferImpl(uint32_t rawBufferSize, const OrvixcamModelInfo* model);
    ~FrontBufferImpl();  // ReleaseFrontBuffers
    FrontBufferImpl(const FrontBufferImpl&) = delete;
    FrontBufferImpl& operator=(const FrontBufferImpl&) = delete;

    // Sizes the buffers for `start`, empties both lists and allocates
    // FRONTEND_DEQUE_LENGTH buffers onto the free list. A failed allocation
    // shortens the ring; fewer than two buffers free the ring and give
    // 0x8007000E (a ring of one would stall the grab side).
    HRESULT init_frontbuffer(const RingStart& start);
    // Frees every buffer and relinks both lists empty.
    void fini_frontbuffer();

    // The oldest free slot, reset for a new frame, or null.
    FrontSlot* GetFree(uint8_t binByte);
    // A slot that received no frame goes back to the head of the free list.
    void UngetFree(FrontSlot* slot);
    // Counts the frame, then queues it; in real-time mode the frames still
    // waiting go back to the free list first. Wakes the pipeline.
    void PutFilled(FrontSlot* slot, bool realTime, uint32_t now);
    // A filled slot the pipeline could not deliver goes back to the head of
    // the filled list, to be taken first again.
    void UngetFilled(FrontSlot* slot);
    // The oldest filled slot, or null.
    FrontSlot* GetFilled();
    // Real-time take: with two or more filled slots the oldest goes back to the
    // head of the free list and the next is taken; with one, that one.
    FrontSlot* GetFilledRealTime();
    // A processed slot goes back (tail for rings below 5, else head) and
    // wakes the grab side.
    void PutFree(FrontSlot* slot);
    // Every filled slot back to the free list as PutFree does; the count.
    uint32_t ReturnAllFilled();

    uint32_t FreeCount() const;
    uint32_t FilledCount() const;
    // Buffers of the ring as built; 0 while no ring exists.
    uint32_t RingSize() const;
    uint32_t BufferSize() const { return bufferSize_; }
    uint32_t RawBufferSize() const { return rawBufferSize_; }
    const OrvixcamModelInfo* ModelRecord() const { return model_; }

    int32_t FrontendDequeLength() const { return frontendLength_; }
    void SetFrontendDequeLength(int32_t length) { frontendLength_ = length; }

    SignalFlag& BufferFreed() { return bufferFreed_; }
    SignalFlag& FrameReady() { return frameReady_; }

    // Test fixtures replace the allocation of ring buffers.
    void SetAllocator(Allocator allocator) { allocator_ = allocator; }

  private:
    static void Unlink(RingLinks* node);
    static void InsertAfter(RingLinks* where, RingLinks* node);
    static bool Empty(const RingLinks& head) { return head.next == &head; }
    static uint32_t CountOf(const RingLinks& head);
    void ResetLists();
    void PutFreeLocked(FrontSlot* slot);

    uint32_t rawBufferSize_;
    int32_t frontendLength_ = g_loadSettings.frontendDequeLength;
    uint32_t bufferSize_ = 0;
    mutable std::mutex listMutex_;
    RingLinks filled_;  // oldest at next
    RingLinks free_;
    std::vector<FrontSlot> slots_;
    int32_t ringLength_ = 0;  // the length PutFree's rule uses
    const OrvixcamModelInfo* model_;
    SignalFlag bufferFreed_{1};
    SignalFlag frameReady_{0};
    Allocator allocator_ = &AllocateAligned;
};

}  // namespace vandrel
