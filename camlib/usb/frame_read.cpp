// The frame read's rules that hold whatever the transport: frames read by
// rows, the re-synchronisation after a block that does not fit, and the
// plain layout's placing of a block. The reads themselves are the
// transport's (frame_read_linux.cpp over libusb).
#include "usb/frame_read.h"

#include <algorithm>
#include <limits>

#include "base/log.h"
#include "usb/cusb.h"
#include "usb/frame_assembly.h"

namespace vandrel {
namespace {

constexpr uint32_t kRowsPerTransfer = 64;
constexpr uint32_t kWideRowBytes = 4096;
constexpr uint32_t kWideRowTransfer = 0x10000;

}  // namespace

bool FrameReadContext::AnyBusy(uint32_t slotCount) const {
    for (uint32_t i = 0; i < slotCount; ++i)
        if (busy[i].load()) return true;
    return false;
}

int32_t CUsb::ReadFrameRows(uint8_t* frame, uint32_t rowBytes, uint32_t rows,
                            const RunFlag* running, uint32_t timeoutMs) {
    const uint64_t transferLength =
        rowBytes == kWideRowBytes ? kWideRowTransfer : uint64_t{rowBytes} * kRowsPerTransfer;
    const uint64_t frameLength = uint64_t{rowBytes} * rows;
    if (transferLength > std::numeric_limits<uint32_t>::max() ||
        frameLength > std::numeric_limits<uint32_t>::max())
        return kFrameBadCall;
    return ReadFrame(frame, running, static_cast<uint32_t>(transferLength),
                     static_cast<uint32_t>(frameLength), timeoutMs);
}

void CUsb::Resynchronise(FrameReadContext& ctx) {
    // The transfers still in flight become the first blocks of the restarted
    // frame; the refused block's data is dropped.
    std::lock_guard<std::mutex> lock(grabLock_);
    ctx.submitted = 0;
    ctx.blocksRead = 0;
    if (bridgeFlag_) Calc2630(ctx);
    uint32_t pending = 0;
    uint32_t smallest = std::numeric_limits<uint32_t>::max();
    for (uint32_t i = 0; i < transferCount_; ++i) {
        if (!ctx.busy[i]) continue;
        ++pending;
        smallest = std::min(smallest, ctx.slots[i].sequence.load());
    }
    if (pending == 0) smallest = 0;
    ctx.submitted = pending;
    VLOG_VERBOSE("%s: nReading = %d, nMinReading = %u", "GrabCallback", static_cast<int>(pending),
                 smallest);
    if (pending > ctx.blockCount) {
        ctx.Stop();
        VLOG_ERROR("%s: -->, bad nReading = %u > %u", "GrabCallback", pending,
                   ctx.blockCount.load());
        return;
    }
    for (uint32_t i = 0; i < transferCount_; ++i) {
        if (ctx.busy[i]) {
            ctx.slots[i].sequence -= smallest;
            VLOG_DEBUG("%s: pending = %u, nReading = %d", "GrabCallback", i,
                       static_cast<int>(ctx.slots[i].sequence.load()));
        } else {
            VLOG_DEBUG("%s: not pending = %u", "GrabCallback", i);
        }
    }
}

bool CUsb::OnGrabPacket(FrameReadContext& ctx, uint32_t slot) {
    return AssemblePlainBlock(ctx, ctx.lengths[slot], SlotData(slot));
}

}  // namespace vandrel
