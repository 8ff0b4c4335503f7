/*
 * Puts the bulk blocks of one frame together in the frame buffer and decides which block lengths
 * are acceptable. A layout function first works out from the frame and transfer lengths how many
 * blocks to expect and how long the tail is; the matching assemble function then takes the blocks
 * one at a time, in order. Both sides share the FrameReadContext, whose blocksRead tells which
 * block comes next. The bridge variant can also change its expected layout in mid-frame when the
 * last data block arrives short.
 */
#include "usb/frame_assembly.h"

#include <cstring>

#include "base/log.h"
#include "usb/usb_protocol.h"

namespace vandrel {

// The last block is always shorter than a transfer and may be empty: 10000 bytes in transfers of
// 4096 make 3 blocks with a tail of 1808, and 8192 bytes make 3 blocks with a tail of 0.
// transferLength must not be 0.
void CalcPlainLayout(FrameReadContext& ctx) {
    ctx.blockCount = ctx.frameLength / ctx.transferLength + 1;
    ctx.lastLength = ctx.frameLength % ctx.transferLength;
}

// A frame of whole transfers is closed by a zero-length block, giving q + 1. A tail that is a
// multiple of the block unit is itself the end, also q + 1. Any other tail is followed by a
// zero-length block, giving q + 2.
void Calc2630(FrameReadContext& ctx) {
    ctx.blocksRead = 0;
    ctx.bytesPlaced = 0;
    const uint32_t q = ctx.frameLength / ctx.transferLength;
    const uint32_t r = ctx.frameLength % ctx.transferLength;
    ctx.lastLength = r;
    if (r == 0) {
        ctx.blockKind = kBridgeZeroTail;
        ctx.blockCount = q + 1;
        VLOG_VERBOSE("%s: a, nBlockNum = %u", "Calc2630", ctx.blockCount.load());
    } else if (r % usbproto::kBridgeBlockUnit == 0) {
        ctx.blockKind = kBridgeUnitTail;
        ctx.blockCount = q + 1;
        VLOG_VERBOSE("%s: b, nBlockNum = %u", "Calc2630", ctx.blockCount.load());
    } else {
        ctx.blockKind = kBridgeShortTail;
        ctx.blockCount = q + 2;
        VLOG_VERBOSE("%s: c, nBlockNum = %u", "Calc2630", ctx.blockCount.load());
    }
}

bool AssemblePlainBlock(FrameReadContext& ctx, uint32_t received, const uint8_t* block) {
    const uint32_t read = ctx.blocksRead;
    const uint32_t n = read + 1;
    const uint32_t expected = n == ctx.blockCount ? ctx.lastLength : ctx.transferLength;
    const size_t offset = static_cast<size_t>(read) * ctx.transferLength;
    // The length must match exactly and the block must lie inside the frame; otherwise nothing is
    // copied and the context stays as it was.
    if (received != expected || offset + expected > ctx.frameLength) {
        VLOG_ERROR("%s: bad, nReaded = %u, nLength = %u, nReturn = %u", "OnGrabPacket", read,
                   expected, received);
        return false;
    }
    if (expected) std::memcpy(ctx.data + offset, block, expected);
    ctx.blocksRead = n;
    VLOG_VERBOSE("%s: ok, nReaded = %u, nLength = %u, nReturn = %u", "OnGrabPacket", n, expected,
                 received);
    return true;
}

namespace {

uint32_t BridgeExpected(const FrameReadContext& ctx, uint32_t n) {
    const uint32_t count = ctx.blockCount;
    // The mark is combined with the original kind by OR, so it needs a bit test beside the
    // comparison.
    if (ctx.blockKind == kBridgeShortTail || (ctx.blockKind & kBridgeShortMark)) {
        // This is the block before the last: with count 5 and 3 blocks read, block 4 carries the
        // tail and block 5 is the empty one.
        if (count == ctx.blocksRead + 2) return ctx.lastLength;
        if (n == count) return 0;
        return ctx.transferLength;
    }
    return n == count ? ctx.lastLength : ctx.transferLength;
}

// Only the unit tail ends with data; the other layouts have a zero-length block after their last
// data.
bool IsLastDataBlock(const FrameReadContext& ctx, uint32_t n) {
    return ctx.blockKind == kBridgeUnitTail ? n == ctx.blockCount : n + 1 == ctx.blockCount;
}

// Appends at bytesPlaced and not at a multiple of the transfer length, because a short block
// shifts all that follows. Callers must have checked that length fits the frame.
void Place(FrameReadContext& ctx, const uint8_t* block, uint32_t length) {
    if (length) std::memcpy(ctx.data + ctx.bytesPlaced, block, length);
    ctx.bytesPlaced += length;
    ctx.blocksRead = ctx.blocksRead + 1;
}

}  // namespace

bool AssembleBridgeBlock(FrameReadContext& ctx, uint32_t received, const uint8_t* block) {
    const uint32_t read = ctx.blocksRead;
    const uint32_t n = read + 1;
    const uint32_t expected = BridgeExpected(ctx, n);
    // The sum is made in 64 bits so that it cannot wrap and pass the test.
    const bool fits = static_cast<uint64_t>(ctx.bytesPlaced) + received <= ctx.frameLength;
    if (received == expected && fits) {
        Place(ctx, block, expected);
        VLOG_VERBOSE("%s: ok, nReaded = %u, nLength = %u, nReturn = %u", "OnGrabPacket", n,
                     expected, received);
        return true;
    }
    // A shortfall is accepted only on the last data block and only up to kBridgeShortMax bytes;
    // elsewhere it means lost data.
    if (fits && IsLastDataBlock(ctx, n) && received < expected &&
        expected - received <= usbproto::kBridgeShortMax) {
        // The rest of the frame follows as a block of its own, then a zero-length block.
        if (ctx.blockKind == kBridgeUnitTail) {
            // This layout had no closing empty block, so both the rest and that block are added:
            // with count 4 and block 4 short, block 5 brings the rest and block 6 is empty.
            ctx.blockCount = ctx.blockCount + 2;
            VLOG_VERBOSE("%s: nBlockNum + 2 = %u", "OnGrabPacket", ctx.blockCount.load());
        } else {
            // The closing empty block is already counted here, so only the rest is added.
            ctx.blockCount = ctx.blockCount + 1;
            VLOG_VERBOSE("%s: nBlockNum + 1 = %u", "OnGrabPacket", ctx.blockCount.load());
        }
        ctx.blockKind |= kBridgeShortMark;
        // The missing bytes become the next expected length: 1000 expected and 900 received would
        // leave 100.
        ctx.lastLength = expected - received;
        Place(ctx, block, received);
        VLOG_VERBOSE("%s: ok, nReaded = %u, nLength = %u, nReturn = %u, nLastBytes = %u",
                     "OnGrabPacket", n, expected, received, ctx.lastLength);
        return true;
    }
    VLOG_ERROR("%s: bad, nReaded = %u, nLength = %u, nReturn = %u", "OnGrabPacket", read, expected,
               received);
    return false;
}

}  // namespace vandrel
