/*
 * Answers each host transfer with the next block of a frame, using a small state machine driven by
 * Fill. An idle stream begins a frame in StartFrame, data blocks advance the offset, AfterLastData
 * decides whether a zero-length block must close the frame, and EndFrame moves to the next frame
 * number once the phase is idle again. Faults are looked up by the current frame and block before
 * a block is built. The private helpers that touch changing state rely on Fill already holding the
 * stream's mutex.
 */
#include "sim/usb/frame_stream.h"

#include <algorithm>
#include <cstring>

#include "sim/usb/camera_core.h"
#include "usb/usb_protocol.h"

namespace vandrel::usbsim {

namespace proto = vandrel::usbproto;

namespace {

// A scene stream gets no pattern, so Pattern() must not be called on it. A shared pattern is taken
// on matching length alone, and spec.pattern is then ignored.
std::shared_ptr<const FramePattern> PatternFor(const FrameStreamSpec& spec) {
    if (spec.scene) return nullptr;
    if (spec.sharedPattern && spec.sharedPattern->Length() == spec.frameLength)
        return spec.sharedPattern;
    return std::make_shared<FramePattern>(spec.frameLength, spec.pattern);
}

}  // namespace

// The trailer is clamped to the frame length, which keeps the start offset computed in
// OverlayTrailer from wrapping below zero.
FrameStream::FrameStream(const FrameStreamSpec& spec)
    : frameLength_(spec.frameLength),
      packetisation_(spec.packetisation),
      pattern_(PatternFor(spec)),
      scene_(spec.scene),
      interval_(spec.frameIntervalUs),
      trailer_(spec.trailer),
      trailerData_(spec.trailer ? std::min(spec.trailerBytes, spec.frameLength) : 0),
      faults_(spec.faults),
      framesLeft_(spec.frames) {}

void FrameStream::Attach(CameraCore* core) {
    std::lock_guard<std::mutex> lock(mutex_);
    core_ = core;
}

void FrameStream::Inject(const StreamFault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void FrameStream::Release(uint32_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A negative count means an endless stream and must stay untouched: adding 1 to -1 would give
    // 0 and stop it.
    if (framesLeft_ >= 0) framesLeft_ += frames;
}

void FrameStream::Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = false;
}

FrameStreamStats FrameStream::Stats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

bool FrameStream::TakeFault(StreamFault::Kind kind, uint32_t block, StreamFault& out) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind != kind || it->frame != frame_) continue;
        // A short last block is matched by frame alone, because which block comes last depends on
        // the host's transfer sizes.
        if (kind != StreamFault::kShortLast && it->block != block) continue;
        out = *it;
        faults_.erase(it);
        return true;
    }
    return false;
}

// Unlike TakeFault this leaves the fault queued, since it may cover several blocks: block 3 with
// count 2 matches blocks 3 and 4. The pointer is good only until faults_ changes.
const StreamFault* FrameStream::WrongLengthAt(uint32_t block) const {
    for (const StreamFault& f : faults_)
        if (f.kind == StreamFault::kWrongLength && f.frame == frame_ && block >= f.block &&
            block - f.block < f.count)
            return &f;
    return nullptr;
}

bool FrameStream::StartFrame() {
    if (framesLeft_ == 0) return false;
    const Clock::time_point now = Clock::now();
    if (started_ && interval_.count() > 0 && now < nextStart_) return false;
    started_ = true;
    // The next start is measured from this actual start, so a late frame delays its successors
    // instead of causing a burst to catch up.
    nextStart_ = now + interval_;
    if (framesLeft_ > 0) --framesLeft_;
    phase_ = frameLength_ ? Phase::kData : Phase::kZeroLength;
    block_ = 0;
    offset_ = 0;
    ++stats_.framesStarted;
    if (scene_) scene_->BeginFrame(frame_, core_);
    if (trailer_ && !trailerData_.empty()) {
        const FrameBytes bytes = [this](size_t offset, uint8_t* out, size_t length) {
            Render(offset, out, length);
        };
        // The callback runs with the mutex held, so it must not call Inject, Release, Resume or
        // Stats on this stream. It comes after BeginFrame so that the bytes it reads belong to
        // this frame.
        trailer_(frame_, bytes, trailerData_.data());
    }
    if (core_ && core_->HwEventOn(proto::kHwEventExposureStart))
        core_->PostEventRecord(proto::kEventExposureStart, frame_);
    return true;
}

void FrameStream::EndFrame() {
    ++stats_.framesSent;
    if (core_ && core_->HwEventOn(proto::kHwEventExposureStop))
        core_->PostEventRecord(proto::kEventExposureStop, frame_);
    if (core_ && core_->HwEventOn(proto::kHwEventTriggerAllowed))
        core_->PostEventRecord(proto::kEventTriggerAllowed, 0);
    // The number advances only after the exposure-stop event, which has to carry the finished
    // frame's number.
    ++frame_;
    phase_ = Phase::kIdle;
    block_ = 0;
    offset_ = 0;
}

// With 64 KiB transfers, a bridge frame ending in a 32 KiB block needs no zero-length block, but
// one ending in 20000 bytes does.
void FrameStream::AfterLastData(size_t sent, size_t capacity) {
    const bool full = sent == capacity;
    bool zeroLength = full;
    if (packetisation_ == Packetisation::kBridge && !full)
        zeroLength = sent % proto::kBridgeBlockUnit != 0;
    phase_ = zeroLength ? Phase::kZeroLength : Phase::kIdle;
}

void FrameStream::Render(size_t offset, uint8_t* out, size_t length) const {
    if (scene_)
        scene_->Render(frame_, offset, out, length);
    else
        pattern_->Render(frame_, offset, out, length);
}

void FrameStream::OverlayTrailer(uint8_t* buffer, size_t length) const {
    if (trailerData_.empty()) return;
    // For a 1000-byte frame with a 16-byte trailer, start is 984; a block covering 512 to 1000
    // gets the trailer at buffer position 472, and a block ending at 512 gets none. This needs
    // offset_ to be still at the block's start, so Fill advances it only after Send.
    const size_t start = frameLength_ - trailerData_.size();
    const size_t from = std::max(offset_, start);
    const size_t to = std::min<size_t>(offset_ + length, frameLength_);
    if (from < to) std::memcpy(buffer + (from - offset_), &trailerData_[from - start], to - from);
}

BulkFill FrameStream::Send(uint8_t* buffer, size_t capacity, size_t nominal, int32_t change) {
    // Signed 64-bit arithmetic lets a large negative change clamp to 0. With nominal and capacity
    // both 512, a change of +100 delivers 512 bytes and flags overflow, while -1 delivers 511.
    const int64_t wanted = static_cast<int64_t>(nominal) + change;
    const auto deliver = static_cast<size_t>(std::max<int64_t>(wanted, 0));
    const size_t length = std::min(deliver, capacity);
    if (length) Render(offset_, buffer, length);
    OverlayTrailer(buffer, length);
    stats_.bytes += length;
    BulkFill fill;
    fill.ready = true;
    fill.length = length;
    fill.overflow = deliver > capacity;
    return fill;
}

BulkFill FrameStream::Fill(uint8_t* buffer, size_t capacity) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (silent_) return {};
    if (phase_ == Phase::kIdle && !StartFrame()) return {};

    StreamFault fault;
    // Silence, disconnect and stall return before the phase, offset or block count moves, so the
    // same block is still due at the next Fill.
    if (TakeFault(StreamFault::kSilence, block_, fault)) {
        silent_ = true;
        return {};
    }
    if (TakeFault(StreamFault::kDisconnect, block_, fault)) {
        BulkFill fill;
        fill.ready = true;
        fill.fault = BulkFault::kDisconnect;
        return fill;
    }
    if (TakeFault(StreamFault::kStall, block_, fault)) {
        BulkFill fill;
        fill.ready = true;
        fill.fault = BulkFault::kStall;
        return fill;  // the block is sent once the halt is cleared
    }
    const bool lost = TakeFault(StreamFault::kError, block_, fault);
    const StreamFault* wrong = WrongLengthAt(block_);
    // The change is copied now because taking a kShortLast fault below erases from faults_ and can
    // invalidate the pointer.
    const int32_t change = wrong ? wrong->bytes : 0;

    BulkFill fill;
    switch (phase_) {
        case Phase::kData: {
            const size_t nominal = std::min(capacity, frameLength_ - offset_);
            const bool last = offset_ + nominal == frameLength_;
            StreamFault shortLast;
            if (last && packetisation_ == Packetisation::kBridge &&
                TakeFault(StreamFault::kShortLast, block_, shortLast) && shortLast.bytes > 0 &&
                static_cast<size_t>(shortLast.bytes) < nominal) {
                // With 4096 bytes due and a shortfall of 100, this sends 3996, then kExtra sends
                // the remaining 100 and a zero-length block follows.
                const size_t sent = nominal - static_cast<size_t>(shortLast.bytes);
                fill = Send(buffer, capacity, sent, change);
                offset_ += sent;
                extra_ = static_cast<size_t>(shortLast.bytes);
                phase_ = Phase::kExtra;
            } else {
                fill = Send(buffer, capacity, nominal, change);
                // The offset moves by the nominal length even when a fault changed the delivered
                // length, so later blocks keep their place in the frame.
                offset_ += nominal;
                if (last) AfterLastData(nominal, capacity);
            }
            break;
        }
        case Phase::kExtra:
            fill = Send(buffer, capacity, extra_, change);
            offset_ += extra_;
            phase_ = Phase::kZeroLength;
            break;
        case Phase::kZeroLength:
            fill = Send(buffer, capacity, 0, change);
            phase_ = Phase::kIdle;
            break;
        case Phase::kIdle:
            break;
    }
    // An errored block is not sent again: the phase and offset have already moved past it, and the
    // frame carries on with the next block.
    if (lost) {
        fill.length = 0;
        fill.overflow = false;
        fill.fault = BulkFault::kError;
    }
    ++block_;
    ++stats_.blocks;
    if (phase_ == Phase::kIdle) EndFrame();
    return fill;
}

}  // namespace vandrel::usbsim
