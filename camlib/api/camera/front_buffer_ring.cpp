/*
 * Sizes raw-frame buffers, allocates them as slots and moves the slots between two circular lists
 * whose heads are sentinel nodes inside the object. A slot goes from GetFree to PutFilled, then
 * through GetFilled or GetFilledRealTime to PutFree; between a take and its return it is on
 * neither list and belongs to the thread that took it. The list mutex therefore guards the links,
 * not the contents of a held slot. fini_frontbuffer destroys held slots too, so no thread may
 * still use one when it runs.
 */
#include "api/camera/front_buffer_ring.h"

#include <limits>

#include "base/log.h"

namespace vandrel {
namespace {

// Model layouts whose raw-buffer size follows the current resolution.
constexpr uint64_t kTripleByteLayoutFlags = 0x60000000ULL;
constexpr uint64_t kWideSampleLayoutFlags = 0xA000061800F000ULL;

// A format not listed counts as two bytes, so a new one-byte or three-byte format needs its own
// case.
uint64_t BytesPerPixel(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case VANDRELCAM_PIXELFORMAT_RAW8:
        case VANDRELCAM_PIXELFORMAT_GMCY8:
            return 1;
        case VANDRELCAM_PIXELFORMAT_YUV444:
        case VANDRELCAM_PIXELFORMAT_RGB888:
            return 3;
        default:
            return 2;
    }
}

}  // namespace

uint64_t FrontBufferSize(uint64_t flags, OrvixcamResolution first, uint32_t rawSize,
                         uint32_t resolutionIndex, OrvixcamResolution current,
                         uint8_t pixelFormat) {
    const uint64_t w0 = first.width, h0 = first.height;
    const uint64_t w = current.width, h = current.height;
    const uint64_t s = rawSize;
    // One extra row and 512 extra pixels are counted: 960x540 gives (541 * 960 + 512) * 1 = 519872
    // at one byte per pixel and 1559616 at three.
    const uint64_t scaled = ((h + 1) * w + 512) * BytesPerPixel(pixelFormat);
    // The flag alone does not decide; the raw size must also fit the layout at the first
    // resolution. For 1920x1080 that is 1920 * 3 * 1081 + 1536 = 6228096.
    if ((flags & kTripleByteLayoutFlags) && s == w0 * 3 * (h0 + 1) + 1536) return scaled;
    if ((flags & kWideSampleLayoutFlags) && s == (h0 + 1) * w0 * 2 + 1024) return scaled;
    // The one-byte layout scales without regard to the pixel format. Index 0 falls through and
    // keeps the raw size.
    if (resolutionIndex != 0 && s == (h0 + 1) * w0 + 512) return (h + 1) * w + 512;
    return s;
}

FrontBufferImpl::FrontBufferImpl(uint32_t rawBufferSize, const OrvixcamModelInfo* model)
    : rawBufferSize_(rawBufferSize), model_(model) {
    ResetLists();
}

FrontBufferImpl::~FrontBufferImpl() {
    fini_frontbuffer();
}

void FrontBufferImpl::ResetLists() {
    filled_.next = filled_.prev = &filled_;
    free_.next = free_.prev = &free_;
}

// The node must be on a list: its links are null afterwards, so a second Unlink would follow a
// null pointer.
void FrontBufferImpl::Unlink(RingLinks* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
}

// Passing a head inserts at the front, passing head.prev appends at the tail. Both work on an
// empty list because its head points to itself.
void FrontBufferImpl::InsertAfter(RingLinks* where, RingLinks* node) {
    node->prev = where;
    node->next = where->next;
    where->next->prev = node;
    where->next = node;
}

uint32_t FrontBufferImpl::CountOf(const RingLinks& head) {
    uint32_t n = 0;
    for (const RingLinks* p = head.next; p != &head; p = p->next) ++n;
    return n;
}

HRESULT FrontBufferImpl::init_frontbuffer(const RingStart& start) {
    const OrvixcamResolution first = model_ ? model_->res[0] : OrvixcamResolution{0, 0};
    const uint64_t size =
        FrontBufferSize(model_ ? model_->flag : 0, first, rawBufferSize_, start.resolutionIndex,
                        start.resolution, start.pixelFormat);
    // Called before the lock below, since it takes the same non-recursive mutex.
    fini_frontbuffer();
    const int32_t n = frontendLength_;
    // A size beyond 32 bits becomes 0, which skips the allocator, leaves slot 0 without a buffer
    // and ends in E_OUTOFMEMORY.
    bufferSize_ = size <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(size) : 0;
    VLOG_DEBUG("%s: frontend = %d, size = %u", "init_frontbuffer", n, bufferSize_);

    std::lock_guard<std::mutex> lock(listMutex_);
    // The vector gets its full length before any slot is linked, because the lists hold raw
    // pointers into its storage and a later reallocation would leave them dangling.
    slots_ = std::vector<FrontSlot>(static_cast<size_t>(n));
    // Keeps the requested length even if allocation stops early: with 6 requested and 3 allocated,
    // RingSize gives 3 while PutFreeLocked still goes by 6.
    ringLength_ = n;
    int32_t allocated = 0;
    for (; allocated < n; ++allocated) {
        FrontSlot& slot = slots_[static_cast<size_t>(allocated)];
        slot.pixelFormat = kPixelFormatUnknown;
        if (bufferSize_ != 0) slot.buffer = allocator_(bufferSize_);
        if (!slot.buffer) {
            VLOG_ERROR("%s: failed to malloc front buffer, %d", "init_frontbuffer", allocated);
            break;
        }
        InsertAfter(free_.prev, &slot);
    }
    if (allocated >= kMinLength) {
        // Shrinking keeps the linked slots where they are.
        slots_.erase(slots_.begin() + allocated, slots_.end());
        return S_OK;
    }
    VLOG_ERROR("%s: too few front buffers, %d", "init_frontbuffer", allocated);
    // With 4 requested and only one allocated, slot 0 is already on the free list, so the heads
    // are reset as the slots go.
    ResetLists();
    slots_.clear();
    ringLength_ = 0;
    return E_OUTOFMEMORY;
}

void FrontBufferImpl::fini_frontbuffer() {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (!slots_.empty()) VLOG_DEBUG("%s: frontend = %d", "fini_frontbuffer", ringLength_);
    slots_.clear();
    ringLength_ = 0;
    ResetLists();
}

FrontSlot* FrontBufferImpl::GetFree(uint8_t binByte) {
    FrontSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        if (Empty(free_)) return nullptr;
        slot = static_cast<FrontSlot*>(free_.next);
        Unlink(slot);
    }
    // The slot is off both lists now, so it can be reset without the mutex.
    slot->pixelFormat = kPixelFormatUnknown;
    slot->roiPresent = 0;
    slot->sensorRoiPresent = 0;
    slot->status = 0;
    slot->extraBytes = 0;
    slot->data = slot->buffer.get();
    // The high bits stay in place, unshifted: 0x83 gives form 0x80 and factor 3.
    slot->binForm = binByte & 0xF0;
    slot->binFactor = binByte & 0x0F;
    return slot;
}

void FrontBufferImpl::UngetFree(FrontSlot* slot) {
    std::lock_guard<std::mutex> lock(listMutex_);
    InsertAfter(&free_, slot);
}

void FrontBufferImpl::PutFilled(FrontSlot* slot, bool realTime, uint32_t now) {
    // The statistics mutex is released before the list mutex is taken.
    CountGrabbed(now);
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        if (realTime) {
            // Each waiting slot goes to the front of the free list, so with A, B, C waiting the
            // free list then starts C, B, A and the next GetFree takes C.
            while (!Empty(filled_)) {
                RingLinks* oldest = filled_.next;
                Unlink(oldest);
                InsertAfter(&free_, oldest);
            }
        }
        InsertAfter(filled_.prev, slot);
    }
    frameReady_.Signal();
}

void FrontBufferImpl::UngetFilled(FrontSlot* slot) {
    std::lock_guard<std::mutex> lock(listMutex_);
    InsertAfter(&filled_, slot);
}

FrontSlot* FrontBufferImpl::GetFilled() {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (Empty(filled_)) return nullptr;
    RingLinks* oldest = filled_.next;
    Unlink(oldest);
    return static_cast<FrontSlot*>(oldest);
}

FrontSlot* FrontBufferImpl::GetFilledRealTime() {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (Empty(filled_)) return nullptr;
    // At most one frame is dropped per call: with A, B, C waiting, A is freed, B is taken and C
    // stays. The empty check above keeps the head itself from being taken as a slot.
    if (filled_.next->next != &filled_) {
        RingLinks* oldest = filled_.next;
        Unlink(oldest);
        InsertAfter(&free_, oldest);
    }
    RingLinks* taken = filled_.next;
    Unlink(taken);
    return static_cast<FrontSlot*>(taken);
}

// The caller holds listMutex_. Rings of 2 to 4 rotate through their buffers; from 5 on the slot
// returned last is the next one GetFree hands out.
void FrontBufferImpl::PutFreeLocked(FrontSlot* slot) {
    if (ringLength_ < kHeadReturnFrom)
        InsertAfter(free_.prev, slot);
    else
        InsertAfter(&free_, slot);
}

void FrontBufferImpl::PutFree(FrontSlot* slot) {
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        PutFreeLocked(slot);
    }
    bufferFreed_.Signal();
}

uint32_t FrontBufferImpl::ReturnAllFilled() {
    uint32_t n = 0;
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        // Oldest first, so a ring below 5 keeps the frame order on the free list, while a longer
        // one ends with the newest slot at the front. PutFree would lock the mutex again, hence
        // PutFreeLocked and a single signal after the loop.
        while (!Empty(filled_)) {
            RingLinks* oldest = filled_.next;
            Unlink(oldest);
            PutFreeLocked(static_cast<FrontSlot*>(oldest));
            ++n;
        }
    }
    if (n) bufferFreed_.Signal();
    return n;
}

// Slots held by a thread are in neither count, so FreeCount plus FilledCount can be less than
// RingSize.
uint32_t FrontBufferImpl::FreeCount() const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return CountOf(free_);
}

uint32_t FrontBufferImpl::FilledCount() const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return CountOf(filled_);
}

uint32_t FrontBufferImpl::RingSize() const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return static_cast<uint32_t>(slots_.size());
}

}  // namespace vandrel
