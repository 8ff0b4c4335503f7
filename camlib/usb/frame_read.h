#pragma once
// The state of one synchronous frame read (CUsb::ReadFrame): which blocks of
// the frame have been placed, which transfer slots are in flight and how the
// read ends. It lives on the reading thread's stack for one call.
//
// Completion callbacks run inside libusb's event handling, normally on the
// reading thread, but a vendor request on another thread may pump the same
// context and run them there. Callbacks never run concurrently with each
// other; the counters that SubmitTransfer reads from the reading thread are
// therefore atomic, and submission and re-synchronisation take the grab lock.
#include <atomic>
#include <cstdint>

#include "usb/cam.h"

namespace vandrel {

class CUsb;
struct FrameReadContext;

// Results of a frame read.
enum FrameReadResult : int32_t {
    kFrameBadCall = -1,  // no open device, or the lengths do not fit its transfers
    kFrameStopped = 0,   // running flag cleared, time-out, or re-synchronisation given up
    kFrameComplete = 1,  // a whole frame was assembled
    kFrameDeviceGone = -2,
    kFrameNoPacket = -3,  // nothing arrived within the no-packet time-out
};

// Block kinds of the bridge layout: how the frame's last data block ends.
enum BridgeBlockKind : uint32_t {
    kBridgeZeroTail = 1,       // remainder 0: a zero-length block follows the full blocks
    kBridgeUnitTail = 2,       // remainder a whole number of 16 KiB units: it ends the frame
    kBridgeShortTail = 4,      // other remainders: the remainder, then a zero-length block
    kBridgeShortMark = 0x100,  // a short last data block was accepted
};

// User data of one slot's transfer.
struct FrameSlot {
    FrameReadContext* context = nullptr;
    uint32_t index = 0;
    std::atomic<uint32_t> sequence{0};  // order number of its block in the frame
};

struct FrameReadContext {
    static constexpr uint32_t kSlots = 26;

    CUsb* device = nullptr;
    uint8_t* data = nullptr;              // the caller's frame buffer
    uint32_t blockKind = 0;               // bridge layout only
    std::atomic<uint32_t> blocksRead{0};  // blocks accepted, in order
    std::atomic<uint32_t> blockCount{0};  // blocks making up the frame
    uint32_t frameLength = 0;
    uint32_t bytesPlaced = 0;  // bridge layout
    uint32_t transferLength = 0;
    uint32_t lastLength = 0;        // the last data block; after a short block, the bytes missing
    uint32_t lengths[kSlots] = {};  // received bytes per slot
    const RunFlag* running = nullptr;
    std::atomic<int32_t> state{1};  // 1 running, else a FrameReadResult
    std::atomic<int> done{0};  // nothing of this read in flight any more, or the frame is complete
    // Completion callbacks running now (possibly on another thread that pumps
    // the context): the read must not end, and its state must not go, before they return.
    std::atomic<uint32_t> inCallback{0};
    // Set by every completion callback of the read before it returns; the
    // reading thread clears it before each look at the read's state and
    // hands it to the event wait as its completed flag. A callback that ran
    // on another thread between that look and the wait so ends the wait at
    // once, instead of after that thread's next round of events, which on a
    // silent context is a whole event slice.
    int callbackRan = 0;
    std::atomic<uint8_t> stall{0};  // a transfer stalled or a submission failed
    std::atomic<int32_t> busy[kSlots] = {};
    FrameSlot slots[kSlots];
    std::atomic<uint32_t> submitted{0};  // blocks submitted for this frame
    uint32_t timeout = 0;       // ms, per transfer and for the whole read; kNoTimeout = none
    uint32_t start = 0;         // monotonic ms at the start of the read
    bool noPacketRule = false;  // a time-out reports kFrameNoPacket
    uint32_t retries = 0;       // re-synchronisations used in this read
    uint32_t retryLimit = 1;

    static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

    // Ends the read (a positive state becomes `result`).
    void Stop(int32_t result = kFrameStopped) {
        int32_t running = 1;
        state.compare_exchange_strong(running, result);
    }
    bool AnyBusy(uint32_t slotCount) const;
};

}  // namespace vandrel
