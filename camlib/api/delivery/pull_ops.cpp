// The pull calls of the camera object: the pull core over the pull and still
// queues and its wrappers (short information, time-out, V3 wait).
#include <cstring>

#include "api/camera/base_impl.h"
#include "api/delivery/pull_buffer.h"
#include "base/clock.h"
#include "base/log.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {

// The pipeline reports only a bit count, so the format is looked up from it, and the lowest format
// number with that depth is chosen. Without a pipeline the answer is RGB24.
uint32_t BaseImpl::OutputRgbOption() const {
    return pipeline_ ? RgbOfOutputBits(pipeline_->OutputBits()) : kRgb24;
}

// Looks at the oldest frame without taking it, so the next pull still gets it. On E_PENDING info
// is left untouched; a null info merely asks whether a frame is waiting.
HRESULT BaseImpl::peekbuffer(FrameQueues::Queue queue, OrvixcamFrameInfo* info) {
    OrvixcamFrameInfo oldest{};
    if (!queues_.PeekOldest(queue, oldest)) {
        VLOG_DETAIL("%s: pending", "peekbuffer");
        return E_PENDING;
    }
    if (info) *info = oldest;
    return S_OK;
}

// Takes the oldest frame and copies it out. The entry goes back to the caller even on failure:
// whenever entry.buffer is set, the caller must hand it back to the queues.
HRESULT BaseImpl::pullbuffer(FrameQueues::Queue queue, FrameQueueEntry& entry, void* destination,
                             int32_t bits, int32_t rowPitch, OrvixcamFrameInfo* info) {
    const bool rawOption = RawOption();
    const uint32_t rgb = OutputRgbOption();
    // A video pull is checked before a frame is taken, so a refused call
    // leaves the frame queued.
    if (queue == FrameQueues::Queue::kPull && !rawOption) {
        const HRESULT hr = CheckBits(bits, rgb);
        if (hr < 0) return hr;
    }
    // An empty queue gives an entry without a buffer. A frame of zero width or height also answers
    // E_PENDING, but its buffer stays in entry for the caller to return.
    entry = queues_.TakeOldest(queue);
    if (!entry.buffer || entry.info.width == 0 || entry.info.height == 0) return E_PENDING;

    const bool raw = rawOption || entry.raw != 0;
    // A still can be marked raw in its own entry, and raw frames skip the bits check, so this
    // check has to wait until the entry is taken. A refused still is therefore used up, unlike a
    // refused video frame.
    if (queue == FrameQueues::Queue::kStill && !raw) {
        const HRESULT hr = CheckBits(bits, rgb);
        if (hr < 0) return hr;
    }
    // Filled before the copy, so a pitch that is too short still leaves the frame's information
    // here.
    if (info) *info = entry.info;

    PulledFrame frame;
    // Borrowed from entry, which must keep its buffer until the copy is done.
    frame.data = static_cast<const uint8_t*>(entry.buffer.get());
    frame.width = entry.info.width;
    frame.height = entry.info.height;
    frame.raw = raw;
    frame.rgb = rgb;
    frame.rawBytesPerPixel = PixelFormatOf(entry.pixelFormat).rawBytes;
    // Raw frames ignore bits. For a processed frame 101 pixels wide at 24 bits, pitch -1 gives
    // rows of 303 bytes, 0 gives 304, and 300 fails with E_OUTOFMEMORY.
    return CopyPulledFrame(frame, destination, bits, rowPitch);
}

HRESULT BaseImpl::pullimageExt(void* destination, int32_t bits, int32_t rowPitch,
                               OrvixcamFrameInfo* info) {
    if (!destination) return peekbuffer(FrameQueues::Queue::kPull, info);
    FrameQueueEntry entry;
    const HRESULT hr =
        pullbuffer(FrameQueues::Queue::kPull, entry, destination, bits, rowPitch, info);
    // The buffer decides, not hr: a frame whose copy failed must go back too, and it counts as
    // pulled. A call refused by CheckBits took nothing and skips this.
    if (entry.buffer) {
        queues_.ReturnBack(std::move(entry));
        counters_.imagesPulled.fetch_add(1);
    }
    // Pending is not logged, since PullWithTimeout may get it about once per millisecond.
    if (hr != E_PENDING)
        VLOG_DETAIL("%s: hr = 0x%08x, ok = %u", "pullimageExt", static_cast<unsigned>(hr),
                    counters_.imagesPulled.load());
    return hr;
}

HRESULT BaseImpl::pullstillimageExt(void* destination, int32_t bits, int32_t rowPitch,
                                    OrvixcamFrameInfo* info) {
    if (!destination) return peekbuffer(FrameQueues::Queue::kStill, info);
    FrameQueueEntry entry;
    const HRESULT hr =
        pullbuffer(FrameQueues::Queue::kStill, entry, destination, bits, rowPitch, info);
    // As for video, a still that was refused or failed to copy is recycled and counted.
    if (entry.buffer) {
        queues_.RecycleStill(std::move(entry));
        counters_.stillsPulled.fetch_add(1);
    }
    if (hr != E_PENDING)
        VLOG_DETAIL("%s: hr = 0x%08x", "pullstillimageExt", static_cast<unsigned>(hr));
    return hr;
}

namespace {

// The short forms hand out the leading part of the 64-byte information.
template <class Short>
void CopyLeading(const OrvixcamFrameInfo& full, Short* out) {
    // A larger Short would make memcpy read past the end of full.
    static_assert(sizeof(Short) <= sizeof(OrvixcamFrameInfo), "a leading part");
    std::memcpy(out, &full, sizeof(Short));
}

}  // namespace

HRESULT BaseImpl::PullImage(void* buffer, int32_t bits, int32_t rowPitch,
                            OrvixcamFrameInfoV2* info) {
    if (!info) return pullimageExt(buffer, bits, rowPitch, nullptr);
    OrvixcamFrameInfo full{};
    const HRESULT hr = pullimageExt(buffer, bits, rowPitch, &full);
    // Only success reaches the caller's structure; after a failure it keeps its old content.
    if (hr >= 0) CopyLeading(full, info);
    return hr;
}

HRESULT BaseImpl::PullStillImage(void* buffer, int32_t bits, int32_t rowPitch,
                                 OrvixcamFrameInfoV2* info) {
    if (!info) return pullstillimageExt(buffer, bits, rowPitch, nullptr);
    OrvixcamFrameInfo full{};
    const HRESULT hr = pullstillimageExt(buffer, bits, rowPitch, &full);
    if (hr >= 0) CopyLeading(full, info);
    return hr;
}

// Polls core until it answers anything but E_PENDING, so errors end the wait at once. Timeout 0 is
// a single try that can return E_PENDING, never RPC_E_TIMEOUT. With a null buffer it waits for a
// frame without taking it.
HRESULT BaseImpl::PullWithTimeout(PullCore core, const char* tag, uint32_t timeout, void* buffer,
                                  int32_t bits, int32_t rowPitch, OrvixcamFrameInfo* info) {
    if (timeout == 0) return (this->*core)(buffer, bits, rowPitch, info);
    const uint32_t begin = ClockGetTime();
    for (;;) {
        const HRESULT hr = (this->*core)(buffer, bits, rowPitch, info);
        if (hr != E_PENDING) return hr;
        // Tested after a try, so at least one is made. With timeout 5, a pending try at 4 ms
        // sleeps and tries again; one at 5 ms or later gives up.
        if (ClockElapsed(begin, ClockGetTime()) >= timeout) break;
        SleepMs(1);
    }
    VLOG_DEBUG("%s: timeout, %u", tag, timeout);
    return RPC_E_TIMEOUT;
}

HRESULT BaseImpl::PullImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                       int32_t rowPitch, OrvixcamFrameInfo* info) {
    return PullWithTimeout(&BaseImpl::pullimageExt, "PullImageWithTimeout", timeout, buffer, bits,
                           rowPitch, info);
}

HRESULT BaseImpl::PullStillImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                            int32_t rowPitch, OrvixcamFrameInfo* info) {
    return PullWithTimeout(&BaseImpl::pullstillimageExt, "PullStillImageWithTimeout", timeout,
                           buffer, bits, rowPitch, info);
}

HRESULT BaseImpl::WaitImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV3* info) {
    if (!info) return PullImageWithTimeout(timeout, buffer, bits, rowPitch, nullptr);
    OrvixcamFrameInfo full{};
    const HRESULT hr = PullImageWithTimeout(timeout, buffer, bits, rowPitch, &full);
    if (hr >= 0) CopyLeading(full, info);
    return hr;
}

HRESULT BaseImpl::WaitStillImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                   OrvixcamFrameInfoV3* info) {
    if (!info) return PullStillImageWithTimeout(timeout, buffer, bits, rowPitch, nullptr);
    OrvixcamFrameInfo full{};
    const HRESULT hr = PullStillImageWithTimeout(timeout, buffer, bits, rowPitch, &full);
    if (hr >= 0) CopyLeading(full, info);
    return hr;
}

// Timeout 0 makes this a single try, so an empty queue answers E_PENDING at once.
HRESULT BaseImpl::PullImageV3(void* buffer, int32_t still, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV3* info) {
    return still ? WaitStillImageV3(0, buffer, bits, rowPitch, info)
                 : WaitImageV3(0, buffer, bits, rowPitch, info);
}

}  // namespace vandrel
