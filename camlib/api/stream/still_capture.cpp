// Still capture: Snap queues still requests; the pipeline thread serves each
// either from the video stream (same resolution) or by a full capture at
// another resolution, which parks the grab thread, switches the camera and
// switches it back.
#include <cstring>
#include <mutex>
#include <vector>

#include "api/camera/base_impl.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

constexpr uint32_t kCurrentResolution = 0xFFFFFFFFu;
constexpr uint32_t kStillResolution = 0xEEEEEEEEu;
constexpr uint32_t kFourCCMono = 0x59595959;  // "YYYY"
// Index in the device's information words that tells the camera ISP's raw path.
constexpr size_t kIspInfoWord = 32;

// Bits of a raw frame's header, by pixel format 0 to 18.
constexpr uint8_t kRawBits[] = {8,  10, 12, 14, 16, 12, 16, 24, 24, 8,
                                12, 12, 12, 11, 18, 16, 16, 16, 16};

// Formats beyond the end of the table count as 8 bits.
uint32_t RawBitsOf(uint8_t pixelFormat) {
    return pixelFormat < sizeof kRawBits ? kRawBits[pixelFormat] : 8;
}

// Bytes a raw pixel of `bits` takes: one up to 8 bits, two up to 16, else
// whole bytes (24-bit formats take three).
uint32_t BytesPerPixel(uint32_t bits) {
    if (bits <= 8) return 1;
    if (bits <= 16) return 2;
    // For example, 18 bits give (18 + 7) / 8 = 3 bytes.
    return (bits + 7) / 8;
}

}  // namespace

// Turns the two special resolution values into a real index and queues the request; the capture
// itself happens later on the pipeline thread. A model without still resolutions accepts its
// current video index and answers E_NOTIMPL to other indexes.
HRESULT BaseImpl::Snap(uint32_t resolution, uint32_t count, void* user, uint8_t raw) {
    VLOG_DEBUG("%s: %u, %u", "snap", resolution, count);
    if (count == 0) return E_INVALIDARG;
    if (!Started()) return E_UNEXPECTED;
    if (device_->TriggerMode() != 0) {
        VLOG_ERROR("%s: cannot snap in trigger mode", "snap");
        return E_UNEXPECTED;
    }
    const uint32_t stillCount = ModelInfo()->still;
    if (resolution == kCurrentResolution) {
        resolution = resIndex_;
    } else if (resolution == kStillResolution) {
        resolution = stillIndex_ != resIndex_ ? stillIndex_ : resIndex_;
        // The range check is skipped when the still index equals the video index, so a model
        // without still resolutions can snap this way too.
        if (resolution != resIndex_ && resolution >= stillCount) return E_INVALIDARG;
    } else if (stillCount == 0) {
        if (resolution != resIndex_) return E_NOTIMPL;
    } else if (resolution >= stillCount) {
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(stillMutex_);
    stillRequests_.push_back(StillRequest{resolution, count, user, raw});
    // Set under the lock that guards the queue, so the flag and the queue change together;
    // TakeStillRequest tests the flag without the lock.
    stillPending_ = 1;
    return S_OK;
}

// Takes the oldest request with a nonzero count and drops empty ones on the way. The test of the
// flag before locking keeps the usual case, no still waiting, cheap.
bool BaseImpl::TakeStillRequest(StillRequest& request) {
    if (!stillPending_.load()) return false;
    std::lock_guard<std::mutex> lock(stillMutex_);
    while (!stillRequests_.empty()) {
        request = stillRequests_.front();
        stillRequests_.pop_front();
        if (request.count != 0) break;
    }
    // With an empty queue `request` is left as it came in, so the caller must pass one whose count
    // is 0 to be told that nothing was found.
    const bool found = request.count != 0;
    stillPending_ = stillRequests_.empty() ? 0 : 1;
    return found;
}

void BaseImpl::ReturnStillRequest(const StillRequest& request) {
    std::lock_guard<std::mutex> lock(stillMutex_);
    // Goes to the front, so a request handed back is served before those queued after it.
    stillRequests_.push_front(request);
    stillPending_ = 1;
}

bool BaseImpl::RawOption() const {
    return cfg_ && cfg_->rawMode;
}

// True when a raw still from a camera with its own image processor cannot come from the video
// stream and needs a capture of its own, even at the same resolution. Too few information words,
// or zero in the low 15 bits of the one tested, mean no.
bool BaseImpl::NeedsFullStill(const StillRequest& request) const {
    if (!request.raw || !HasModelFlag(MF_ISP)) return false;
    std::vector<uint32_t> words;
    device_->GetExtraInfo(words);
    if (words.size() <= kIspInfoWord || (words[kIspInfoWord] & 0x7FFF) == 0) return false;
    const int32_t isp = cfg_ ? cfg_->ispSwitch : 0;
    // A switch of 1 forces the full capture and -1 rules it out. Other values, including the 0
    // used without a configuration, ask for it only while the raw option is off.
    return isp == 1 || (isp != -1 && !RawOption());
}

bool BaseImpl::StillFromStream(const StillRequest& request) const {
    return !NeedsFullStill(request) && request.resolution == resIndex_;
}

// Copies a raw frame of the stream into a spare buffer and queues it for pulling. The buffer is
// sized for res[0] at the output depth, and `bytes` must fit in it. Returns false, with nothing
// queued, when the pipeline is stopped or no spare buffer is to be had.
bool BaseImpl::QueueRawStill(const void* raw, size_t bytes, const OrvixcamFrameInfo& info,
                             uint8_t pixelFormat) {
    if (pipelineState_.load() == kStateStopped) return false;
    const OrvixcamResolution largest = ModelInfo()->res[0];
    AlignedBuffer buffer =
        queues_.GetSpareBuffer(SpareBufferSize(largest, pipeline_->OutputBits()));
    if (!buffer) return false;
    std::memcpy(buffer.get(), raw, bytes);
    FrameQueueEntry entry;
    entry.buffer = std::move(buffer);
    entry.info = info;
    entry.pixelFormat = pixelFormat;
    // The buffer came from the spare stack and goes back there: as a back
    // buffer it would grow the back queue with every still.
    entry.spare = 1;
    entry.raw = 1;
    // Queued before the event is raised, so a host that pulls in answer to it finds the still.
    queues_.PushStill(std::move(entry));
    EvtCallback(VANDRELCAM_EVENT_STILLIMAGE);
    return true;
}

// Captures the requested number of stills with the grab thread parked. Once the camera has been
// switched, each path out of the function passes through end_to_still_grab exactly once, which
// restores the video resolution and resumes grabbing.
void BaseImpl::still_grab(const StillRequest& request) {
    ReturnAllFilled();
    VLOG_DEBUG("%s: size = %u, num = %u", "still_grab", request.resolution, request.count);
    const OrvixcamResolution res = ModelInfo()->res[request.resolution];
    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    const bool raw = RawOption() || request.raw;

    OrvixcamImageHeader header{};
    header.width = static_cast<int32_t>(res.width);
    header.height = static_cast<int32_t>(res.height);
    if (raw) {
        const uint32_t bits = RawBitsOf(settings.pixelFormat);
        header.bitcount = static_cast<uint16_t>(bits);
        header.compression = HasModelFlag(MF_MONO) ? kFourCCMono : pipeline_->RawFourCC();
        // Raw rows are counted without padding: a 12-bit frame of 4000 x 3000 takes 4000 * 3000 *
        // 2 = 24,000,000 bytes.
        header.sizeimage = res.width * res.height * BytesPerPixel(bits);
    } else {
        header.bitcount = static_cast<uint16_t>(pipeline_->OutputBits());
        header.compression = 0;
        header.sizeimage = static_cast<uint32_t>(RowBytes(res.width, header.bitcount) * res.height);
    }

    // False means that the grab thread was not running or did not park; the camera has not been
    // touched yet, so there is nothing to restore.
    if (!interrupt_grab(true)) return;
    VLOG_DEBUG("%s: StillCapture: %u, true", "still_grab", request.resolution);
    StillCapture(static_cast<int32_t>(request.resolution), 1, request.raw);

    // Set only for a full still at the video's own resolution, the case where the raw path alone
    // made the capture necessary.
    const bool flushAfter = NeedsFullStill(request) && request.resolution == resIndex_;
    bool ended = false;
    const size_t spareBytes = SpareBufferSize(ModelInfo()->res[0], pipeline_->OutputBits());
    for (uint32_t i = 0; i < request.count && grabState_.load() != kStateStopped; ++i) {
        void* b1 = nullptr;
        void* b2 = nullptr;
        void* b3 = nullptr;
        AlignedBuffer spare;
        const bool provided = callbacks_.stillBuffers != nullptr;
        if (provided) {
            callbacks_.stillBuffers(1, &b1, &b2, &b3, callbacks_.dataContext);
        } else {
            spare = queues_.GetSpareBuffer(spareBytes);
            b1 = spare.get();
        }
        // Without a buffer this still is skipped, but it uses up one of the count.
        if (!b1) continue;
        void* processed = nullptr;
        void* rawBuffer = nullptr;
        uint8_t bits = 0;
        if (provided) {
            // With the host's buffers, b2 takes the raw data; the processed image goes to b3 at 48
            // bits if there is one, else to b1 at 24 bits. A raw request gets no processed image.
            processed = request.raw ? nullptr : (b3 ? b3 : b1);
            rawBuffer = b2;
            bits = b3 ? 48 : 24;
        } else if (raw) {
            rawBuffer = b1;
        } else {
            processed = b1;
            bits = static_cast<uint8_t>(pipeline_->OutputBits());
        }
        StillFrameResult result;
        StillFrame(result, processed, rawBuffer, bits, &stillRead_, request.resolution);
        // A single still gives the camera back right after the read, so video does not wait for
        // the host's callback. A series switches back after the loop, sparing a switch for each
        // still.
        if (request.count == 1) {
            end_to_still_grab(flushAfter);
            ended = true;
        }
        VLOG_DEBUG("%s: StillFrame: %d", "still_grab", result.status);
        if (result.status < 1) {
            // A negative status is a grab error and ends the stream; zero loses only this still.
            if (result.status < 0) GrabError(result.status);
            queues_.PutSpareBuffer(std::move(spare));
            continue;
        }
        header.size = sizeof header;
        header.planes = 1;
        // The swap is undone after delivery because the header serves the whole series: a rotated
        // 4000 x 3000 still goes out as 3000 x 4000, and without the second swap the next would go
        // out as 4000 x 3000.
        if (pipeline_->IsRotated90()) std::swap(header.width, header.height);
        // The still path leaves the size out of its frame information; a
        // pull treats a zero size as no frame at all.
        result.info.width = static_cast<uint32_t>(header.width);
        result.info.height = static_cast<uint32_t>(header.height);
        DeliverStill(request, static_cast<uint8_t*>(b1), static_cast<uint8_t*>(b2),
                     static_cast<uint8_t*>(b3), header, result, std::move(spare));
        if (pipeline_->IsRotated90()) std::swap(header.width, header.height);
    }
    if (!ended) end_to_still_grab(flushAfter);
}

// Hands the still to the first callback installed, in the order ext, v3, v2, header, or else
// queues it for pulling. A spare buffer is recycled as soon as the callback returns, so its
// contents hold only during the call.
void BaseImpl::DeliverStill(const StillRequest& request, uint8_t* first, uint8_t* second,
                            uint8_t* third, OrvixcamImageHeader& header,
                            const StillFrameResult& result, AlignedBuffer spare) {
    const StreamCallbacks& cb = callbacks_;
    void* context = cb.dataContext;
    bool handed = true;
    if (cb.ext) {
        cb.ext(first, &header, 1, second, third, &result.info, result.pixelFormat,
               header.compression, request.user, context);
    } else if (cb.v3) {
        const OrvixcamFrameInfoV3 v3 = LeadingInfoV3(result.info);
        cb.v3(first, &v3, 1, context);
    } else if (cb.v2) {
        OrvixcamFrameInfoV2 info{};
        // Relies on the V2 structure having the same layout as the start of the full frame
        // information.
        std::memcpy(&info, &result.info, sizeof info);
        cb.v2(first, &info, 1, context);
    } else if (cb.header) {
        cb.header(first, &header, 1, context);
    } else {
        handed = false;
    }
    if (handed) {
        // A buffer of the spare stack goes back; a provided one stays with
        // the caller.
        queues_.PutSpareBuffer(std::move(spare));
        return;
    }
    // `spare` is empty when the host provided the buffers, and then there is nothing to queue.
    if (!cb.PullMode() || !spare) return;
    FrameQueueEntry entry;
    entry.buffer = std::move(spare);
    entry.info = result.info;
    entry.pixelFormat = result.pixelFormat;
    entry.spare = 1;
    entry.raw = request.raw;
    queues_.PushStill(std::move(entry));
    EvtCallback(VANDRELCAM_EVENT_STILLIMAGE);
}

// Undoes the switch made by still_grab. The camera must be back at the video resolution before the
// grab thread resumes, or that thread would read frames of the wrong size into the front buffers.
void BaseImpl::end_to_still_grab(bool flushMemory) {
    VLOG_DEBUG("%s", "end_to_still_grab");
    VLOG_DEBUG("%s: StillCapture: %u, false", "end_to_still_grab", resIndex_);
    StillCapture(static_cast<int32_t>(resIndex_), 0, 0);
    if (usb_ && HasModelFlag(MF_HW_ROI)) {
        const OrvixcamResolution res = ModelInfo()->res[resIndex_];
        usb_->ApplyRoi(static_cast<int32_t>(res.width), static_cast<int32_t>(res.height));
    }
    lastGrabTime_ = 0;
    // Zero makes CheckNoFrameTimeout start its clock anew at the next empty read, so the time
    // spent on the still does not count towards the no-frame time-out.
    noFrameBase_ = 0;
    interrupt_grab(false);
    if (flushMemory && HasModelFlag(MF_DDR)) device_->DdrFlush();
}

}  // namespace vandrel
