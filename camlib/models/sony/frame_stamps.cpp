/*
 * Decodes the little-endian counter and sequence number near the end of a frame into its frame
 * information, dividing counter ticks down to whole microseconds.
 */
#include "models/sony/frame_stamps.h"

#include "base/log.h"

namespace vandrel::sony {
namespace {

uint64_t LittleEndian(const uint8_t* p, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = bytes; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void StampFrame(FrontBuffer& frame, uint32_t length, const StampLayout& layout) {
    // The frame must be longer than both offsets; with a 60-byte trailer and an offset of 12, the
    // counter starts at trailer byte 48.
    const uint64_t counter = LittleEndian(frame.data + length - layout.timestampFromEnd, 8);
    frame.info.flag |= VANDRELCAM_FRAMEINFO_FLAG_SEQ | VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
    frame.info.timestamp = static_cast<uint64_t>(counter / layout.ticksPerUs);
    frame.info.seq =
        static_cast<uint32_t>(LittleEndian(frame.data + length - layout.sequenceFromEnd, 4));
    if (LogClassOn(kLogClassDetail))
        VLOG_DETAIL("seq = %u, ts = %llu", frame.info.seq,
                    static_cast<unsigned long long>(frame.info.timestamp));
}

}  // namespace vandrel::sony
