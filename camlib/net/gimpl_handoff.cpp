// The frame hand-off: the stream engine's receive thread gives the packets
// of one complete frame; they are copied once into a free front buffer, the
// trailer behind the pixels is decoded into the frame information, the
// automatic exposure looks at the frame, and the buffer goes to the pipeline.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/log.h"
#include "control/auto_exposure.h"
#include "net/gimpl.h"
#include "net/packet_pool.h"

namespace vandrel {
namespace {

// Frame-information kinds of the trailer and their presence flags.
enum TrailerKind : uint16_t {
    kSequence = 0,
    kTimestamp = 1,
    kExposureTime = 2,
    kExposureGain = 3,
    kBlackLevel = 4,
    kShutterSequence = 5,
    kFocusCount = 6,
    kFocusSum = 7,
    kBrightness = 8,
    kBrightPercent = 9,
};
constexpr uint16_t kLastKind = kBrightPercent;

// Camera ticks to the frame information's unit; a value beyond it saturates.
uint64_t ConvertTicks(uint64_t ticks, double clock) {
    const double v = static_cast<double>(ticks) / clock;
    if (!(v < 18446744073709551616.0)) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
}

bool ClockUsable(double clock) {
    return clock > 0 && std::isfinite(clock);
}

uint64_t ReadValue(const uint8_t* at, uint32_t size) {
    uint64_t value = 0;
    std::memcpy(&value, at, size);  // little-endian, as the host
    return value;
}

uint32_t Store(OrvixcamFrameInfo& info, uint16_t kind, uint64_t value, double clock) {
    switch (kind) {
        case kSequence:
            info.seq = static_cast<uint32_t>(value);
            return VANDRELCAM_FRAMEINFO_FLAG_SEQ;
        case kTimestamp:
            info.timestamp = ConvertTicks(value, clock);
            return VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
        case kExposureTime:
            info.expotime = static_cast<uint32_t>(value);
            return VANDRELCAM_FRAMEINFO_FLAG_EXPOTIME;
        case kExposureGain:
            info.expogain = static_cast<uint16_t>(value);
            return VANDRELCAM_FRAMEINFO_FLAG_EXPOGAIN;
        case kBlackLevel:
            info.blacklevel = static_cast<uint16_t>(value);
            return VANDRELCAM_FRAMEINFO_FLAG_BLACKLEVEL;
        case kShutterSequence:
            info.shutterseq = static_cast<uint32_t>(value);
            return VANDRELCAM_FRAMEINFO_FLAG_SHUTTERSEQ;
        case kFocusCount:
            info.focuscount = static_cast<uint32_t>(value);
            return 0;
        case kFocusSum:
            info.focussum = value;
            return 0;
        case kBrightness:
            info.brightness = static_cast<int32_t>(static_cast<uint32_t>(value));
            return 0;
        case kBrightPercent:
            info.brightpercent = static_cast<int32_t>(static_cast<uint32_t>(value));
            return 0;
        default:
            return 0;
    }
}

}  // namespace

uint32_t DecodeFrameTrailer(const HandOffLayout& layout, const uint8_t* data, size_t length,
                            OrvixcamFrameInfo& info) {
    uint32_t flags = 0;
    const bool clock = ClockUsable(layout.tsclock);
    for (const FrameInfoEntry& e : layout.frameinfo) {
        if (e.kind > kLastKind) continue;
        if (e.offset <= 0) {
            // A timestamp the camera put elsewhere is still in ticks.
            if (e.kind == kTimestamp && clock && (info.flag & VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP))
                info.timestamp = ConvertTicks(info.timestamp, layout.tsclock);
            continue;
        }
        // The value lies `offset` bytes before the end of the frame and whole
        // inside the trailer; anything else would read pixels or beyond.
        const uint32_t size = FrameInfoSize(e.kind);
        const auto offset = static_cast<uint32_t>(e.offset);
        if (size == 0 || offset < size || offset > layout.extrabytes || offset > length) continue;
        if (e.kind == kTimestamp && !clock) continue;
        const uint32_t flag =
            Store(info, e.kind, ReadValue(data + length - offset, size), layout.tsclock);
        flags |= flag;
        info.flag |= flag;
    }
    return flags;
}

void GImpl::OnFrame(const PacketSlot* const* slots, uint32_t count) {
    const FrameLoan loan = frameSource_ ? frameSource_() : FrameLoan{};
    if (!loan.frame) {
        VLOG_VERBOSE("%s: no free buffer", "onframe");
        return;
    }
    FrameHandOff(slots, count, loan);
}

uint64_t GImpl::FramePixels(const FrontBuffer& frame) const {
    // The camera sends the transferred rectangle of a region, else the frame.
    if (frame.roiPresent && frame.sensorRoiPresent) {
        const PlRect& r = frame.sensorRoi;
        if (r.right <= r.left || r.bottom <= r.top) return 0;
        return uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    }
    const OrvixcamResolution res = CurrentResolution();
    return uint64_t{res.width} * res.height;
}

void GImpl::FrameHandOff(const PacketSlot* const* slots, uint32_t count, const FrameLoan& loan) {
    FrontBuffer& frame = *loan.frame;
    uint64_t received = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (slots[i] && slots[i]->payloadLength > 0) received += uint32_t(slots[i]->payloadLength);
    const uint64_t expected =
        FrameBytesOnWire(frame.pixelFormat, FramePixels(frame), layout_.extrabytes);
    if (received != expected)
        VLOG_DEBUG("%s: mismatch length, want = %d, recv = %d", "onframe",
                   static_cast<int>(expected), static_cast<int>(received));
    if (received < expected || expected == 0) {
        frameSink_(&frame, false);
        return;
    }
    // Never more than the buffer holds, whatever the description claims.
    if (expected > loan.capacity) {
        VLOG_ERROR("%s: frame of %llu bytes, buffer of %llu", "onframe",
                   static_cast<unsigned long long>(expected),
                   static_cast<unsigned long long>(loan.capacity));
        frameSink_(&frame, false);
        return;
    }
    uint8_t* to = frame.data;
    uint64_t left = expected;
    for (uint32_t i = 0; i < count && left > 0; ++i) {
        const PacketSlot* slot = slots[i];
        if (!slot || slot->payloadLength <= 0) continue;
        const uint64_t n = std::min<uint64_t>(uint32_t(slot->payloadLength), left);
        std::memcpy(to, slot->payload, n);
        to += n;
        left -= n;
    }
    frame.extraBytes = layout_.extrabytes;
    frame.info = OrvixcamFrameInfo{};
    frame.info.brightness = -1;  // no measure of the camera's own
    frame.info.brightpercent = -1;
    if (layout_.extrabytes) {
        const uint32_t flags = DecodeFrameTrailer(layout_, frame.data, expected, frame.info);
        const uint32_t both = VANDRELCAM_FRAMEINFO_FLAG_SEQ | VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
        if ((flags & both) == both)
            VLOG_VERBOSE("seq = %u, ts = %llu", frame.info.seq,
                         static_cast<unsigned long long>(frame.info.timestamp));
    }
    PL_AutoExposure(*this, frame);
    frameSink_(&frame, true);
}

}  // namespace vandrel
